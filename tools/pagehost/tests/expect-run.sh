#!/usr/bin/env bash
# Runs a page-host command and checks its exit code and that its output matches a pattern.
# Usage: expect-run.sh EXIT_CODE PATTERN COMMAND [ARGS...]
set -uo pipefail
expected="$1" pattern="$2"
shift 2
output="$("$@" 2>&1)"
code=$?
printf '%s\n' "$output"
if [[ "$code" -ne "$expected" ]]; then
  echo "expect-run: exit code $code, expected $expected" >&2
  exit 1
fi
if ! grep -Eq -- "$pattern" <<<"$output"; then
  echo "expect-run: no line matches: $pattern" >&2
  exit 1
fi
