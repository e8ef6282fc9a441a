#!/usr/bin/env bash
# A run ends within its timeout and grace however busy its page, and its end frees the build's
# run lock at once: a run started meanwhile says which process it waits for and goes on as soon
# as that one ends. Run alone (no other page run of the build may hold the lock).
# Usage: run-ends.sh HOST BUSY_PAGE QUICK_PAGE PROBE WORK_DIR
set -uo pipefail
host="$1" busy="$2" quick="$3" probe="$4" work="$5"
timeout=3 grace=5 startup=4
rm -rf "$work"
mkdir -p "$work"
now() { date +%s%N; }
fail() {
  echo "run-ends: $*" >&2
  exit 1
}

start=$(now)
(
  "$host" "$busy" --plugin "$probe" --screenshot "$work/busy.png" --timeout "$timeout" \
    >"$work/busy.txt" 2>&1
  echo $? >"$work/busy.code"
  now >"$work/busy.end"
) &
busyRun=$!
# The busy run holds the lock once its line about the plugins is out.
for _ in $(seq 100); do
  grep -q "^plugins:" "$work/busy.txt" 2>/dev/null && break
  sleep 0.05
done
"$host" "$quick" --plugin "$probe" --timeout 30 >"$work/quick.txt" 2>&1
quickCode=$?
quickEnd=$(now)
wait "$busyRun"
cat "$work/busy.txt" "$work/quick.txt"

[[ "$(cat "$work/busy.code")" == 6 ]] || fail "the busy run exited $(cat "$work/busy.code"), not 6"
grep -q "^timeout: waited $grace s more for the screenshot" "$work/busy.txt" ||
  fail "the busy run did not name the screenshot it waited for"
busyMs=$((($(cat "$work/busy.end") - start) / 1000000))
((busyMs <= (timeout + grace + startup) * 1000)) ||
  fail "the busy run took $busyMs ms, more than its timeout and grace"

[[ "$quickCode" == 0 ]] || fail "the run after it exited $quickCode, not 0"
grep -q "^waiting for page-host run [0-9]* of this build to end" "$work/quick.txt" ||
  fail "the run after it did not say which run it waited for"
afterMs=$(((quickEnd - $(cat "$work/busy.end")) / 1000000))
((afterMs <= startup * 1000)) || fail "the run after it ended $afterMs ms after the busy one"
echo "run ends: busy run in $busyMs ms, the next $afterMs ms after it"
