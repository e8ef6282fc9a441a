#!/usr/bin/env bash
# Runs every benchmark built in the given build directory (bench/bench_*), then the page
# host's: bench/pagehost/bridge.html through the browser engine (calls per ms, the echo round
# trip beside bench_ExampleEchoBench's through the test browser) and the time from start to the
# page's verdict.
set -euo pipefail
BUILD_DIR="${1:-build/bench}"
root="$(cd "$(dirname "$0")/.." && pwd)"
export BENCH_PAGES="$root/bench/pagehost"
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
host="$BUILD_DIR/tools/pagehost/fennick-pagehost"
if [ -x "$host" ]; then
  echo "== page host"
  # One display for both pages; each run is timed from its start.
  # shellcheck disable=SC2016
  "$root/scripts/with-display.sh" bash -c '
    for page in bridge verdict; do
      start=$(date +%s%N)
      "$@" "$BENCH_PAGES/$page.html" | while IFS= read -r line; do
        echo "$line"
        if [[ "$line" == verdict:* ]]; then
          echo "$page: start to verdict $(( ($(date +%s%N) - start) / 1000000 )) ms"
        fi
      done
    done' _ "$host" --plugin "$BUILD_DIR/module/libfennick_example.so"
fi
