#!/usr/bin/env bash
# Configures BUILD_DIR and builds only what the demo runs: the shipped libfennick.so, the
# example plugin's module (libfennick_example.so) and the page host. The build's own lines go
# to BUILD_DIR/demo-build.log; the terminal shows the build's progress. A failure prints the
# log's last lines.
# Usage: demo-build.sh BUILD_DIR JOBS [cmake configure arguments...]
set -euo pipefail
build="${1:?usage: demo-build.sh BUILD_DIR JOBS [cmake arguments]}"
jobs="${2:?usage: demo-build.sh BUILD_DIR JOBS [cmake arguments]}"
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$build"
log="$build/demo-build.log"
: >"$log"

failed() {
  tail -n 40 "$log" >&2
  echo "demo: $1 failed; the whole log is $log" >&2
  exit 1
}

# One line per tenth of the build (or one updated line on a terminal).
progress() {
  local last=-1 line percent
  while IFS= read -r line; do
    [[ "$line" =~ ^\[\ *([0-9]+)%\] ]] || continue
    percent=${BASH_REMATCH[1]}
    if [[ -t 1 ]]; then
      printf '\rdemo: building %3d%%' "$percent"
    elif ((percent / 10 > last / 10)); then
      echo "demo: building $percent%"
    fi
    last=$percent
  done
  [[ -t 1 ]] && echo
  return 0
}

echo "demo: configuring $build (log: $log)"
cmake -S "$root" -B "$build" "$@" >>"$log" 2>&1 || failed "configuring"
# The page host's target depends on the two modules: one build, one progress count.
if ! cmake --build "$build" -j "$jobs" --target fennick-pagehost 2>&1 |
  tee -a "$log" | progress; then
  failed "building"
fi
echo "demo: built; the demo's transcript follows"
