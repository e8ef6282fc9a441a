#!/usr/bin/env bash
# Loads the built plugin module through the test browser, initialises it, prints its MIME
# description and shuts it down. $1: the build directory.
set -euo pipefail
build="${1:?usage: demo.sh BUILD_DIR}"
module="$build/module/libfennick.so"
demo="$build/tools/demo/fennick_demo"
for file in "$module" "$demo"; do
  if [[ ! -e "$file" ]]; then
    echo "demo: $file is missing; build first" >&2
    exit 1
  fi
done
export KX_BROWSER_ID="${KX_BROWSER_ID:-1}"
exec "$demo" "$module"
