#!/usr/bin/env bash
# Emulator of the ARM build (CMAKE_CROSSCOMPILING_EMULATOR): qemu-armhf.sh SYSROOT PROGRAM ARGS...
# runs the ARM program under qemu-arm with the cross sysroot as its library prefix.
# The program sees this script as its argv[0]. A program that starts itself again
# (GoogleTest's "threadsafe" death tests execute argv[0] in a fresh process) thus comes back
# here with only its own arguments, and the same program starts under the emulator.
set -euo pipefail
if [[ -z "${FENNICK_QEMU_PROGRAM:-}" ]]; then
  export FENNICK_QEMU_SYSROOT="$1" FENNICK_QEMU_PROGRAM="$2"
  shift 2
fi
exec qemu-arm -L "$FENNICK_QEMU_SYSROOT" -0 "$0" "$FENNICK_QEMU_PROGRAM" "$@"
