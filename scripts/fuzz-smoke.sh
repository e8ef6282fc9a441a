#!/usr/bin/env bash
# Bounded fuzz runs: builds the libFuzzer targets with clang in a build directory of their own
# and runs each on a copy of its seed corpus (fuzz/corpus/<name>/): the bus stream readers for
# at most FUZZ_SECONDS (default 45), the sandbox paths for at most FUZZ_SANDBOX_SECONDS
# (default 20), the EFI answer URLs and value encoder for at most FUZZ_EFI_SECONDS (default 20).
# A crash, a sanitizer report or an allocation above 64 MB fails the run. The library's trace
# lines are off (KX_TRACE_LEVEL=none unless set); each run's output goes to
# <build>/fuzz/<target>.log, of which the last lines are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD:-build}/fuzz"
FUZZ_SECONDS="${FUZZ_SECONDS:-45}"
FUZZ_SANDBOX_SECONDS="${FUZZ_SANDBOX_SECONDS:-20}"
FUZZ_EFI_SECONDS="${FUZZ_EFI_SECONDS:-20}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-smoke: clang++ is missing (make setup installs clang and libclang-rt-14-dev)" >&2
  exit 1
fi

cmake -S . -B "$BUILD_DIR" -G "Unix Makefiles" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DFENNICK_SANITIZE=address -DFENNICK_WERROR=OFF -DFENNICK_BENCH=OFF -DFENNICK_FUZZ=ON \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target xpb_stream_fuzz sandbox_path_fuzz efi_url_fuzz

# run TARGET CORPUS SECONDS MAX_LEN
run() {
  local target="$1" corpus="$2" seconds="$3" max_len="$4"
  local work="$BUILD_DIR/corpus-run/$corpus"
  rm -rf "$work"
  mkdir -p "$work"
  cp "fuzz/corpus/$corpus/"* "$work/"
  local log="$BUILD_DIR/$target.log"
  local status=0
  KX_TRACE_LEVEL="${KX_TRACE_LEVEL:-none}" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:allocator_may_return_null=0" \
    "$BUILD_DIR/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" \
    -malloc_limit_mb=64 -rss_limit_mb=1024 -print_final_stats=1 "$work" >"$log" 2>&1 ||
    status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 200 "$log"
    echo "fuzz-smoke: $target failed (exit $status); whole output in $log" >&2
    exit "$status"
  fi
  tail -n 8 "$log"
  echo "fuzz-smoke: $target ran ${seconds}s without a finding"
}

run xpb_stream_fuzz stream "$FUZZ_SECONDS" 4096
run sandbox_path_fuzz sandbox "$FUZZ_SANDBOX_SECONDS" 4096
run efi_url_fuzz efi "$FUZZ_EFI_SECONDS" 4096
