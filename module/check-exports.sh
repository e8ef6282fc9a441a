#!/usr/bin/env bash
# Fails unless the shared object $1 exports exactly the four NPAPI module entry points.
# $2: the nm to read it with (default nm), the cross nm for a cross-built object.
set -euo pipefail
nm="${2:-nm}"
expected=$'NP_GetMIMEDescription\nNP_GetValue\nNP_Initialize\nNP_Shutdown'
actual=$("$nm" -D --defined-only "$1" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' | sed 's/@.*//' | sort -u)
if [[ "$actual" != "$expected" ]]; then
  echo "exported symbols differ from the four entry points:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo "exports: $(echo "$actual" | tr '\n' ' ')"
