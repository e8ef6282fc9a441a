#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian machine; does nothing when all is there.
# g++-12-multilib, not the g++-multilib package: that one conflicts with the ARM cross
# compiler of make test-armhf (scripts/setup-armhf.sh), and -m32 needs only this.
# The page host needs the browser engine and a virtual display (libwebkit2gtk-4.1-dev, xvfb,
# xauth).
set -euo pipefail
exec "$(dirname "$0")/apt-install-missing.sh" \
  cmake make g++ g++-12-multilib clang libclang-rt-14-dev clang-format \
  libgtest-dev libgmock-dev libbenchmark-dev python3 valgrind \
  libwebkit2gtk-4.1-dev xvfb xauth
