#!/usr/bin/env bash
# Runs a command under one display (a virtual one, Xvfb, when no display is set), with private
# cache, runtime and temporary directories, all removed afterwards (scripts/display.sh).
# Usage: with-display.sh COMMAND [ARGS...]
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: with-display.sh COMMAND [ARGS...]" >&2; exit 64; }
display="$(dirname "$0")/display.sh"
state="$(mktemp "${TMPDIR:-/tmp}/fennick-display-state-XXXXXX")"
trap '"$display" stop "$state"' EXIT
"$display" start "$state" >/dev/null
"$display" run "$state" "$@"
