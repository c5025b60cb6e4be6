#!/usr/bin/env bash
# What a private session starts ends with it: the session wrapper (with-session), the
# virtual screen wrapper (on-xvfb) and the Music stand-in, whose bus goes with the session.
#   tst_sessionends.sh SCRIPTS_DIR MUSIC_STANDIN
set -uo pipefail
scripts="$1"
standin="$2"
tmp=$(mktemp -d)
started=()
trap 'for p in "${started[@]}"; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
ln -s "$(command -v sleep)" "$tmp/lingerer"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Waits up to 15 s for every process whose command line holds the text to end.
gone() {
  for _ in $(seq 150); do
    pgrep -f -- "$1" >/dev/null || return 0
    sleep 0.1
  done
  pgrep -a -f -- "$1"
  return 1
}
# Waits up to 30 s for a process whose command line holds the text to run.
appears() {
  for _ in $(seq 300); do
    pgrep -f -- "$1" >/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# 1. The command ends and leaves a stand-in and a sleeper running in the background.
"$scripts/with-session" bash -c "\"$standin\" --library \"$tmp/one.json\" >/dev/null 2>&1 &
    \"$tmp/lingerer\" 3600 &
    for i in \$(seq 100); do dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:com.velstrad.Tavorin.MusicStandIn 2>/dev/null | grep -q true && break
        sleep 0.1; done" >/dev/null 2>&1
gone "$tmp/one.json" || fail "the stand-in outlived the session that ended"
gone "$tmp/lingerer" || fail "a background program outlived the session that ended"

# 2. A program started detached from the session (a session of its own, its parent gone, as
#    QProcess::startDetached starts one) ends with the session too, and is named.
"$scripts/with-session" bash -c "(setsid \"$tmp/lingerer\" 3605 >/dev/null 2>&1 &)
    for i in \$(seq 300); do pgrep -f '^$tmp/lingerer 3605\$' >/dev/null && break; sleep 0.1; done" >"$tmp/two.out" 2>&1
gone "$tmp/lingerer 3605" || fail "a program started detached outlived the session that ended"
grep -q "left running, stopped: $tmp/lingerer 3605" "$tmp/two.out" || fail "the detached program was not named: $(cat "$tmp/two.out")"

# 3. The session wrapper is stopped (TERM) while its command still runs.
"$scripts/with-session" bash -c "\"$standin\" --library \"$tmp/two.json\" >/dev/null 2>&1 & \"$tmp/lingerer\" 3601" \
    >/dev/null 2>&1 &
session=$!
started+=("$session")
appears "$tmp/two.json" || fail "the stand-in did not start in the session"
appears "$tmp/lingerer 3601" || fail "the command did not start in the session"
kill -TERM "$session"
wait "$session"
gone "$tmp/two.json" || fail "the stand-in outlived the stopped session"
gone "$tmp/lingerer 3601" || fail "the command outlived the stopped session"
pgrep -f -- "$tmp" >/dev/null && fail "something of the stopped session still runs"

# 4. The stand-in left behind by a bus of its own (no wrapper to end it) stops when that bus goes.
XDG_DATA_HOME="$tmp/data" dbus-run-session -- bash -c "
    \"$standin\" --library \"$tmp/three.json\" >\"$tmp/three.log\" 2>&1 &
    for i in \$(seq 100); do dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:com.velstrad.Tavorin.MusicStandIn 2>/dev/null | grep -q true && break
        sleep 0.1; done" >/dev/null 2>&1
gone "$tmp/three.json" || fail "the stand-in kept running with its session bus gone"
grep -q "session bus is gone" "$tmp/three.log" || fail "the stand-in did not say why it stopped: $(cat "$tmp/three.log")"

# 5. The virtual screen goes with its run, whether the run ends, is stopped or is killed outright.
for how in end TERM KILL; do
  "$scripts/on-xvfb" "$tmp/lingerer" "$( [ $how = end ] && echo 1 || echo 3602)" >/dev/null 2>&1 &
  run=$!
  started+=("$run")
  screen=
  for _ in $(seq 300); do screen=$(pgrep -P "$run" -x Xvfb) && break; sleep 0.1; done
  [ -n "$screen" ] || { fail "on-xvfb started no Xvfb ($how)"; continue; }
  [ $how = end ] || { appears "$tmp/lingerer 3602" && kill -"$how" "$run"; }
  wait "$run" 2>/dev/null
  for _ in $(seq 150); do
    [ "$(ps -o stat= -p "$screen" 2>/dev/null | cut -c1)" = Z ] && break
    kill -0 "$screen" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$screen" 2>/dev/null && [ "$(ps -o stat= -p "$screen" | cut -c1)" != Z ]; then
    fail "the Xvfb of a run that was ended ($how) still runs"
  fi
  gone "$tmp/lingerer 3602" || fail "the command of a run that was killed ($how) still runs"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS: every process of a session ended with it"
