#!/usr/bin/env bash
# The virtual screen the program tests run on (scripts/on-xvfb) is there, taking
# connections, for the whole of the command it runs: a client that comes as the last one
# leaves is let in (the screen never resets, which would drop it and clear what the screen
# holds), screens started side by side each answer throughout, and a screen that ends before
# its command fails the run and says so.
#   tst_onxvfb.sh SCRIPTS_DIR
set -uo pipefail
scripts="$1"
. "$(dirname "$0")/../scripts/checks.sh"

# 1. What a client leaves on the screen (a property of its root window) is still there for
# each client after it, however many come and go one at a time.
"$scripts/on-xvfb" bash -c '
    xprop -root -f _ON_XVFB_MARK 8s -set _ON_XVFB_MARK kept || exit 2
    for i in $(seq 10); do
      xprop -root _ON_XVFB_MARK | grep -q "\"kept\"" || { echo "client $i found the screen reset"; exit 1; }
    done' >"$tmp/one.log" 2>&1 || fail "the screen reset when its last client left: $(cat "$tmp/one.log")"

# 2. Screens started side by side: each gets a display of its own that answers every client
# of two loops, where one client may connect as the other leaves.
for run in $(seq 10); do
  "$scripts/on-xvfb" bash -c '
      echo "$DISPLAY"
      loop() { for i in $(seq 25); do xdpyinfo >/dev/null 2>&1 || echo "refused"; done; }
      loop & loop; wait' >"$tmp/side.$run" 2>&1 &
done
wait
cat "$tmp"/side.* | grep -c refused >"$tmp/refused" || true
[ "$(cat "$tmp/refused")" = 0 ] || fail "$(cat "$tmp/refused") of 500 clients could not connect to their screen"
displays=$(head -qn1 "$tmp"/side.* | sort -u | wc -l)
[ "$displays" = 10 ] || fail "10 screens side by side had $displays displays: $(head -qn1 "$tmp"/side.* | tr '\n' ' ')"

# 3. The screen ends while the command runs: the run fails and says so, even when the
# command itself passes.
"$scripts/on-xvfb" bash -c '
    screen=$(pgrep -P "$PPID" -x Xvfb) || exit 3
    kill -TERM "$screen"
    while kill -0 "$screen" 2>/dev/null; do sleep 0.1; done' >"$tmp/three.log" 2>&1
status=$?
[ "$status" -ne 0 ] || fail "a run whose screen ended before its command passed"
grep -q "on-xvfb: Xvfb on display :[0-9]* ended" "$tmp/three.log" || fail "the screen's end was not told: $(cat "$tmp/three.log")"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS: the screen took connections for the whole of each run"
