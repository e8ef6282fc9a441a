#!/usr/bin/env bash
# Bounded fuzz run of the bus stream readers: builds the libFuzzer target with clang in a
# build directory of its own and runs it on a copy of the seed corpus (fuzz/corpus/) for at
# most FUZZ_SECONDS (default 45). A crash, a sanitizer report or an allocation above 64 MB
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD:-build}/fuzz"
FUZZ_SECONDS="${FUZZ_SECONDS:-45}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-smoke: clang++ is missing (make setup installs clang and libclang-rt-14-dev)" >&2
  exit 1
fi

cmake -S . -B "$BUILD_DIR" -G "Unix Makefiles" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DFENNICK_SANITIZE=address -DFENNICK_WERROR=OFF -DFENNICK_BENCH=OFF -DFENNICK_FUZZ=ON \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target xpb_stream_fuzz

work="$BUILD_DIR/corpus-run/stream"
rm -rf "$work"
mkdir -p "$work"
cp fuzz/corpus/stream/* "$work/"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:allocator_may_return_null=0" \
  "$BUILD_DIR/fuzz/xpb_stream_fuzz" -max_total_time="$FUZZ_SECONDS" -max_len=4096 \
  -malloc_limit_mb=64 -rss_limit_mb=1024 -print_final_stats=1 "$work"
echo "fuzz-smoke: xpb_stream_fuzz ran ${FUZZ_SECONDS}s without a finding"
