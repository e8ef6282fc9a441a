#!/usr/bin/env bash
# One display for runs of the browser engine, with private cache, runtime and temporary
# directories. scripts/with-display.sh and the page host's tests (a CTest fixture) use it.
#   display.sh start STATE   makes the private directories below ${TMPDIR:-/tmp} and, when
#                            DISPLAY is unset, starts a virtual display (Xvfb); the file STATE
#                            records them. A STATE left by an earlier start is stopped first.
#   display.sh run STATE COMMAND [ARGS...]
#                            runs COMMAND on that display with those directories. With no
#                            display at all (DISPLAY unset and no Xvfb installed) it prints
#                            why and exits with 77, which the page host's tests report as a
#                            skip.
#   display.sh stop STATE    stops that Xvfb and removes the directories and STATE.
set -euo pipefail

usage() {
  echo "usage: display.sh start STATE | run STATE COMMAND [ARGS...] | stop STATE" >&2
  exit 64
}

# The values of STATE: private, display, xvfb (its process id) and reason (why there is no
# display).
load() {
  private="" display="" xvfb="" reason=""
  [[ -f "$1" ]] || return 0
  while IFS='=' read -r key value; do
    case "$key" in
      private | display | xvfb | reason) printf -v "$key" '%s' "$value" ;;
    esac
  done <"$1"
}

stop() {
  load "$1"
  if [[ "$xvfb" =~ ^[0-9]+$ && "$(cat "/proc/$xvfb/comm" 2>/dev/null)" == Xvfb ]]; then
    kill "$xvfb" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.05
    done
  fi
  # Only a directory this script made: fennick-display-XXXXXX, no link.
  if [[ "$(basename -- "$private")" =~ ^fennick-display-[A-Za-z0-9]{6}$ && -d "$private" &&
        ! -L "$private" ]]; then
    rm -rf -- "$private"
  fi
  rm -f -- "$1"
}

start() {
  local state="$1"
  [[ -e "$state" ]] && stop "$state"
  private="$(mktemp -d "${TMPDIR:-/tmp}/fennick-display-XXXXXX")"
  mkdir -m 0700 "$private/cache" "$private/runtime" "$private/tmp"
  display="${DISPLAY:-}" xvfb="" reason=""
  if [[ -z "$display" ]]; then
    if ! command -v Xvfb >/dev/null; then
      reason="no display: DISPLAY is unset and Xvfb is not installed (on Debian: apt-get install xvfb xauth)"
    else
      # Xvfb picks a free display itself and writes its number: no race with another run.
      # -noreset: a server that resets when its last client leaves refuses the next one
      # meanwhile. Its output goes to a file, so that it holds no pipe of its caller.
      Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x800x24 \
        3>"$private/display" </dev/null >"$private/xvfb.log" 2>&1 &
      xvfb=$!
      for _ in $(seq 100); do
        [[ -s "$private/display" ]] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
      done
      if [[ ! -s "$private/display" ]]; then
        cat "$private/xvfb.log" >&2
        echo "display: Xvfb did not start" >&2
        printf 'private=%s\nxvfb=%s\n' "$private" "$xvfb" >"$state"
        stop "$state"
        exit 1
      fi
      display=":$(head -n1 "$private/display")"
    fi
  fi
  printf 'private=%s\ndisplay=%s\nxvfb=%s\nreason=%s\n' "$private" "$display" "$xvfb" "$reason" \
    >"$state.new"
  mv -f -- "$state.new" "$state"
  echo "display: ${display:-none} (${reason:-private directories in $private})"
}

run() {
  local state="$1"
  shift
  [[ $# -gt 0 ]] || usage
  if [[ ! -f "$state" ]]; then
    echo "display: no $state: 'display.sh start' did not run" >&2
    exit 1
  fi
  load "$state"
  if [[ -z "$display" ]]; then
    echo "skipped: $reason"
    exit 77
  fi
  export DISPLAY="$display" XDG_CACHE_HOME="$private/cache" XDG_RUNTIME_DIR="$private/runtime" \
    TMPDIR="$private/tmp"
  # Mesa writes no shader cache for these runs.
  export MESA_SHADER_CACHE_DISABLE=true
  exec "$@"
}

[[ $# -ge 2 ]] || usage
command="$1"
shift
case "$command" in
  start | stop) [[ $# -eq 1 ]] || usage; "$command" "$1" ;;
  run) run "$@" ;;
  *) usage ;;
esac
