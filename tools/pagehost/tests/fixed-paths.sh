#!/usr/bin/env bash
# The plugins' fixed paths lie in the run's directory: a page's file lands in --data DIR, a
# later run with the same DIR reads it, and a run without --data leaves nothing behind.
# Usage: fixed-paths.sh HOST PAGE WORK_DIR
set -euo pipefail
host="$1" page="$2" work="$3"
rm -rf "$work"
mkdir -p "$work/tmp"
token="kept-$$-Grüße"
"$host" "file://$page?write=$token" --data "$work/data" --timeout 30
grep -qx -- "$token" "$work/data/mnt/share/conn/PluginFS/pagehost/kept.txt"
"$host" "file://$page?read=$token" --data "$work/data" --timeout 30
TMPDIR="$work/tmp" "$host" "file://$page?write=gone" --timeout 30
if [[ -n "$(ls -A "$work/tmp")" ]]; then
  echo "fixed-paths: the temporary run directory was left: $(ls -A "$work/tmp")" >&2
  exit 1
fi
echo "fixed paths: in the run's directory"
