#!/usr/bin/env bash
# The main job: the demo web app (examples/demo/) in the browser engine through the page host,
# against the shipped libfennick.so (with the example plugin's module beside it) and the
# default car. Prints the transcript, writes BUILD_DIR/demo.png and exits with the page's
# verdict. Starts its own virtual display when none is set. $1: the build directory; further
# arguments go to fennick-pagehost (for example --scenario examples/demo/scenario.json).
set -euo pipefail
build="${1:?usage: demo.sh BUILD_DIR [fennick-pagehost options]}"
shift
root="$(cd "$(dirname "$0")/.." && pwd)"
host="$build/tools/pagehost/fennick-pagehost"
for file in "$host" "$build/module/libfennick.so" "$build/module/libfennick_example.so"; do
  if [[ ! -e "$file" ]]; then
    echo "demo: $file is missing; build first" >&2
    exit 1
  fi
done
exec "$root/scripts/with-display.sh" "$host" "$root/examples/demo/index.html" \
  --plugin "$build/module/libfennick.so" --plugin "$build/module/libfennick_example.so" \
  --screenshot "$build/demo.png" --timeout 60 "$@"
