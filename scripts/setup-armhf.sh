#!/usr/bin/env bash
# Installs what make test-armhf needs beyond scripts/setup.sh: the 32-bit ARM hard-float
# cross compiler and binutils, qemu's user-mode emulator and the GoogleTest sources that
# are built for the target.
set -euo pipefail
exec "$(dirname "$0")/apt-install-missing.sh" \
  g++-arm-linux-gnueabihf binutils-arm-linux-gnueabihf qemu-user googletest
