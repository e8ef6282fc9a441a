#!/usr/bin/env bash
# What a packager or a newcomer gets without the Makefile, checked in two steps:
# 1. The library alone: configure with -DBUILD_TESTING=OFF -DFENNICK_BENCH=OFF while
#    GoogleTest, Google Benchmark and the browser engine's files are hidden, and build
#    libfennick.so.
# 2. The plain suite stays in its build tree: the plain configure, build and ctest of a fresh
#    build directory run in a private mount namespace (unshare -m), with empty file
#    systems over /mnt, /opt and /var/opt holding canary files where the library's literal
#    fixed paths lie. The check fails when the suite fails or anything there changed.
# Logs go to BUILD_DIR-*.log; on failure only their tails are printed.
# Usage: check-plain-build.sh [BUILD_DIR]   (default build/plain; JOBS: parallel jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${1:-build/plain}")"
jobs="${JOBS:-$(nproc)}"
library="$build-library"
mkdir -p "$(dirname "$build")"

# step LOG COMMAND [ARGS...]: runs the command with its output in LOG; on failure prints the
# log's tail and fails.
step() {
  local log="$1"
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "check-plain-build: failed: $*" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}

# fresh DIR: empties DIR for a new build; refuses a folder that is not a build folder.
fresh() {
  if [[ -e "$1" && ! -f "$1/CMakeCache.txt" && -n "$(ls -A "$1")" ]]; then
    echo "check-plain-build: $1 is not a build folder; it is left as it is" >&2
    exit 1
  fi
  rm -rf -- "$1"
}

fresh "$library"
step "$library-configure.log" env PKG_CONFIG_LIBDIR=/nonexistent \
  cmake -S . -B "$library" -G "Unix Makefiles" -DBUILD_TESTING=OFF -DFENNICK_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
step "$library-build.log" cmake --build "$library" -j "$jobs"
[[ -f "$library/module/libfennick.so" ]] || { echo "check-plain-build: no libfennick.so" >&2; exit 1; }
grep -q "^-- fixed paths: the literal paths" "$library-configure.log" ||
  { echo "check-plain-build: the library alone does not keep the literal paths" >&2; exit 1; }
echo "library alone: libfennick.so built without GoogleTest, Google Benchmark and the engine"

# As root a mount namespace of its own; otherwise in a user namespace too.
namespace=(unshare --mount --propagation private)
[[ "$(id -u)" -eq 0 ]] || namespace=(unshare --user --map-root-user --mount --propagation private)
if ! "${namespace[@]}" -- true 2>/dev/null; then
  echo "check-plain-build: cannot make a private mount namespace (${namespace[*]})" >&2
  exit 1
fi
fresh "$build"
# In the namespace: the canaries, the plain suite, and a manifest of /mnt, /opt and /var/opt
# before and after.
"${namespace[@]}" -- bash -euo pipefail -c '
  build="$1" jobs="$2"
  # A place the machine has gets an empty file system with canaries; one it lacks is not
  # made (that would change the machine), and must still be missing afterwards.
  places=() missing=()
  for place in /mnt /opt /var/opt; do
    if [[ -d "$place" && ! -L "$place" ]]; then
      mount -t tmpfs -o mode=0755 fennick-canaries "$place"
      places+=("$place")
    else
      missing+=("$place")
    fi
  done
  for dir in /mnt/share/conn/PluginFS /mnt/share/conn/AppFS/Apps/a /mnt/share/conn/browser/main \
             /opt/sys/etc /opt/conn/xml /var/opt/hmi/data/rw; do
    for place in "${places[@]}"; do
      if [[ "$dir" == "$place"/* ]]; then
        mkdir -p "$dir"
        echo "canary of $dir" >"$dir/canary"
      fi
    done
  done
  [[ ! -d /mnt/share/conn/browser/main ]] ||
    echo "/apps/canary/index.html" >/mnt/share/conn/browser/main/main_app_path.txt
  [[ ! -d /opt/sys/etc ]] || echo "ABC_C1723A4" >/opt/sys/etc/qlm_version.txt
  manifest() {
    if ((${#places[@]} > 0)); then
      find "${places[@]}" -printf "%p %y %m %s %T@\n" | sort
      find "${places[@]}" -type f -exec sha256sum {} + | sort
    fi
    for place in "${missing[@]}"; do
      if [[ -e "$place" || -L "$place" ]]; then echo "$place now exists"; else echo "$place missing"; fi
    done
  }
  manifest >"$build-canaries.before"
  status=0
  cmake -S . -B "$build" >"$build-configure.log" 2>&1 &&
    cmake --build "$build" -j "$jobs" >"$build-build.log" 2>&1 &&
    ctest --test-dir "$build" -j "$jobs" --output-on-failure >"$build-ctest.log" 2>&1 ||
    status=$?
  manifest >"$build-canaries.after"
  if ! diff "$build-canaries.before" "$build-canaries.after" >"$build-canaries.diff"; then
    echo "check-plain-build: the suite changed the machine outside its build tree:" >&2
    cat "$build-canaries.diff" >&2
    exit 1
  fi
  exit "$status"
' confinement "$build" "$jobs" || {
  status=$?
  for log in "$build-configure.log" "$build-build.log" "$build-ctest.log"; do
    if [[ -s "$log" ]]; then
      echo "--- tail of $log" >&2
      tail -n 40 "$log" >&2
    fi
  done
  exit "$status"
}
summary="$(grep -E "tests passed|tests failed" "$build-ctest.log")"
skipped="$(grep -c "\*\*\*Skipped" "$build-ctest.log" || true)"
echo "plain build: $summary ($skipped skipped); /mnt, /opt and /var/opt untouched"
