#!/usr/bin/env bash
# The test of own-tmpdir ends every program it started, also when it is killed outright:
# CTest's time-out kills the test's top process alone, or a whole process tree, with KILL,
# and then no trap of the test runs.
#   tst_owntmpdirkilled.sh OWN_TMPDIR TST_OWNTMPDIR
set -uo pipefail
wrapper="$1"
test="$2"
work=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The folder of the killed test's run, once known: whatever of it still runs at the end of
# this check is ended here, so that this check leaves nothing either.
held=
# What runs from the folder. The pattern never holds the folder's name as it stands, so
# that the test's own cleanup, which kills what names it, passes over the look-up.
from_held() { pgrep "$@" -f -- "[${held:0:1}]${held:1}/"; }
stop_held() {
  local pids
  [ -z "$held" ] || { pids=$(from_held) && kill -KILL $pids 2>/dev/null; }
}
trap 'stop_held; rm -rf "$work"' EXIT
kill_tree() {
  local child
  kill -STOP "$1" 2>/dev/null
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill -KILL "$1" 2>/dev/null
}

for how in top tree; do
  rm -f "$work/held"
  TST_OWNTMPDIR_HOLD="$work/held" "$wrapper" "$work/base" "$test" "$wrapper" >"$work/out-$how" 2>&1 &
  run=$!
  held=
  # Up to 10 minutes for the test's first three cases on a busy machine.
  SECONDS=0
  while [ "$SECONDS" -lt 600 ]; do
    held=$(cat "$work/held" 2>/dev/null) && [ -n "$held" ] && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.2
  done
  if [ -z "$held" ]; then
    fail "the test did not reach its hold ($how): $(cat "$work/out-$how")"
    kill_tree "$run"
    continue
  fi
  from_held >/dev/null || fail "no program of the test ran at its hold ($how)"
  if [ "$how" = top ]; then kill -KILL "$run"; else kill_tree "$run"; fi
  wait "$run" 2>/dev/null
  # Up to a minute for the cleanup on a busy machine.
  SECONDS=0
  while [ "$SECONDS" -lt 60 ] && from_held >/dev/null; do sleep 0.2; done
  left=$(from_held -a)
  [ -z "$left" ] || fail "programs of the test killed outright ($how) still run: $left"
  stop_held
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS: the test killed outright left nothing running"
