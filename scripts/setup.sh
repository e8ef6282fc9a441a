#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian machine; does nothing when all is there.
set -euo pipefail
packages=(cmake make g++ g++-multilib clang libclang-rt-14-dev clang-format
          libgtest-dev libgmock-dev libbenchmark-dev python3 valgrind)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
