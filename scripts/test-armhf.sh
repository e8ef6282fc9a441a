#!/usr/bin/env bash
# make test-armhf: cross-builds GoogleTest (from Debian's sources), the library, the shared
# object and every test for 32-bit ARM hard-float, without sanitizers at -O1 -g, and runs
# the whole CTest suite through qemu-arm. Needs scripts/setup.sh and scripts/setup-armhf.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${BUILD:-build}")/armhf"
jobs="${JOBS:-$(nproc)}"
toolchain="$PWD/cmake/toolchain-armhf.cmake"
flags="-O1 -g"
gtest_src=/usr/src/googletest
# With the project's 64-bit file offsets (cmake/FennickOptions.cmake), so that the types of
# GoogleTest's inline helpers agree with the tests'.
gtest_flags="$flags -D_FILE_OFFSET_BITS=64"
gtest_prefix="$build/googletest/install"

cmake -S "$gtest_src" -B "$build/googletest" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_FLAGS="$gtest_flags" -DCMAKE_CXX_FLAGS="$gtest_flags" \
  -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >/dev/null
cmake --build "$build/googletest" -j "$jobs"
cmake --install "$build/googletest" >/dev/null

cmake -S . -B "$build/fennick" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" -DFENNICK_BENCH=OFF \
  -DFENNICK_FIXED_PATH_PREFIX="$build/fennick/fixed-paths"
cmake --build "$build/fennick" -j "$jobs"
cd "$build/fennick" && ctest --output-on-failure -j "$jobs"
