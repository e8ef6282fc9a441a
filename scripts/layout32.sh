#!/usr/bin/env bash
# Checks the binary layout of the NPAPI declarations for a 32-bit target: table sizes
# 212 and 80 bytes and a few entry offsets (static assertions, compiled with -m32).
set -euo pipefail
cd "$(dirname "$0")/.."
CXX=${CXX:-g++}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for bits in 32 64; do
  "$CXX" -m"$bits" -std=c++17 -Wall -Wextra -Werror -I. \
    -c platform/npapi/tests/npapi_layout_check.cpp -o "$out/layout$bits.o"
  # The C form of the headers must compile too.
  printf '#include "platform/npapi/npfunctions.h"\n' |
    gcc -m"$bits" -std=c11 -Wall -Wextra -Werror -I. -x c -c - -o "$out/c$bits.o"
done
echo "layout32: NPAPI layout checks passed (32-bit and 64-bit)"
