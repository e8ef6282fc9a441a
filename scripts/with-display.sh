#!/usr/bin/env bash
# Runs a command under one virtual display (Xvfb) when no display is set, with private cache,
# runtime and temporary directories, all removed afterwards.
# Usage: with-display.sh COMMAND [ARGS...]
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: with-display.sh COMMAND [ARGS...]" >&2; exit 64; }
private="$(mktemp -d "${TMPDIR:-/tmp}/fennick-display-XXXXXX")"
xvfb=""
cleanup() {
  if [[ -n "$xvfb" ]]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$private"
}
trap cleanup EXIT
mkdir -m 0700 "$private/cache" "$private/runtime" "$private/tmp"
export XDG_CACHE_HOME="$private/cache" XDG_RUNTIME_DIR="$private/runtime" TMPDIR="$private/tmp"
# Mesa writes no shader cache for these runs.
export MESA_SHADER_CACHE_DISABLE=true
if [[ -z "${DISPLAY:-}" ]]; then
  # Xvfb picks a free display itself and writes its number: no race with another run.
  exec 3<> "$private/display"
  # -noreset: a server that resets when its last client leaves refuses the next one meanwhile.
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x800x24 >"$private/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [[ -s "$private/display" ]] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$private/xvfb.log" >&2; exit 1; }
    sleep 0.05
  done
  [[ -s "$private/display" ]] || { echo "with-display: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$private/display")"
fi
"$@"
