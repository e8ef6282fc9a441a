#!/usr/bin/env bash
# Runs every benchmark built in the given build directory (bench/bench_*).
set -euo pipefail
BUILD_DIR="${1:-build/bench}"
shopt -s nullglob
ran=0
for exe in "$BUILD_DIR"/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" "${@:2}"
  ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
  echo "bench: no benchmark built in $BUILD_DIR/bench" >&2
  exit 1
fi
