#!/usr/bin/env bash
# Fails unless the shared object $1 exports exactly the four NPAPI module entry points.
set -euo pipefail
expected=$'NP_GetMIMEDescription\nNP_GetValue\nNP_Initialize\nNP_Shutdown'
actual=$(nm -D --defined-only "$1" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' | sed 's/@.*//' | sort -u)
if [[ "$actual" != "$expected" ]]; then
  echo "exported symbols differ from the four entry points:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo "exports: $(echo "$actual" | tr '\n' ' ')"
