#!/usr/bin/env bash
# A test's own temporary folder (own-tmpdir): once the command has ended, what it left
# running under the run's TMPDIR is named and stopped, so the run's output closes with
# it; what carries another TMPDIR runs on.
#   tst_owntmpdir.sh OWN_TMPDIR
set -uo pipefail
wrapper="$1"
tmp=$(mktemp -d)
# Every program this test starts runs from its folder or names it on its command line:
# what still runs of them is killed, and the folder goes.
cleanup() {
  local pids
  pids=$(pgrep -f -- "$tmp/") && kill -KILL $pids 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
# A test killed outright (CTest's time-out kills it, or the process tree it runs in, with
# KILL) runs no trap, and the programs it started detached for its checks would run on for
# an hour. A guard outside its process tree and group does the same cleanup once this
# script has ended, however it ended. The guard carries no TMPDIR: it is no program of the
# run's, and it ends by itself a moment after this script.
(setsid env -u TMPDIR bash -c '
  script=$1 dir=$2
  # The script, told from a later process with its number by its start time.
  started() { local stat; read -r stat 2>/dev/null <"/proc/$script/stat" || return 1; stat=${stat##*) }; echo "${stat%% *} $(cut -d" " -f20 <<<"$stat")"; }
  first=$(started) || exit 0
  while now=$(started) && [ "${now#* }" = "${first#* }" ] && [ "${now%% *}" != Z ]; do sleep 0.2; done
  # The pattern does not hold the folder path as it stands: this look-up is no program of
  # the run, and a check from outside for what still runs from the folder passes over it.
  pids=$(pgrep -f -- "[${dir:0:1}]${dir:1}/") && kill -KILL $pids
  rm -rf "$dir"' guard "$$" "$tmp" </dev/null >/dev/null 2>&1 &)
ln -s "$(command -v sleep)" "$tmp/lingerer"
base="$tmp/base"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# True while a process whose command line matches runs (a zombie has ended: it is only
# waiting for its parent to read its status). The wrapper's own command line holds the
# command's text too.
runs() {
  local pid state
  for pid in $(pgrep -f -- "$1"); do
    state=$(ps -o stat= -p "$pid") && [ "${state:0:1}" != Z ] && return 0
  done
  return 1
}
# Runs the wrapper on the command with its output read through a pipe, as CTest reads it,
# and gives up reading 30 s after it started. Sets `status` (the wrapper's), `out`
# (what it wrote) and `open` (1 when the output was still open when reading gave up).
run() {
  "$wrapper" "$base" bash -c "$1" 2>&1 | timeout 30 cat >"$tmp/out"
  local statuses=("${PIPESTATUS[@]}")
  status=${statuses[0]}
  open=0
  [ "${statuses[1]}" -ne 124 ] || open=1
  out=$(cat "$tmp/out")
}
# Starts a program detached from the command, as QProcess::startDetached does: a session
# of its own, its parent gone, the output inherited.
detached() { echo "(setsid $* &)"; }

# 1. A passing command that leaves a program running: the program is named and stopped,
#    the output closes, and the run fails for it.
run "$(detached "$tmp/lingerer 3600"); exit 0"
[ "$open" -eq 0 ] || fail "the output stayed open after the run ended, held by what it left running"
runs "^$tmp/lingerer 3600\$" && fail "the program the command left running still runs"
grep -q "left running, stopped: $tmp/lingerer 3600" <<<"$out" || fail "the program left running was not named: $out"
[ "$status" -ne 0 ] || fail "a run that left a program running passed"

# 2. A program that does not end on TERM is killed; a command killed outright keeps its
#    status.
#    The command ends only once the program ignores TERM: a TERM before its trap is set
#    would end it as any program, and nothing would be left to kill.
rm -f "$tmp/deaf"
run "$(detached "bash -c 'trap \"\" TERM; touch $tmp/deaf; exec $tmp/lingerer 3601'"); while [ ! -e $tmp/deaf ]; do sleep 0.05; done; kill -KILL \$\$"
[ "$open" -eq 0 ] || fail "the output stayed open after a killed command's run ended"
runs "^$tmp/lingerer 3601\$" && fail "a program that ignores TERM still runs"
grep -q "did not end on TERM" <<<"$out" || fail "the kill after TERM was not said: $out"
[ "$status" -eq 137 ] || fail "a command killed outright gave $status, not 137"

# 3. Only exactly this run's TMPDIR: a program with a longer one, one inside the folder and
#    one without TMPDIR run on, as does another run's command beside it.
"$wrapper" "$base" bash -c "touch \"$tmp/other-started\"; while [ ! -e \"$tmp/other-may-end\" ]; do sleep 0.1; done" \
    >/dev/null 2>&1 &
other=$!
for _ in $(seq 300); do [ -e "$tmp/other-started" ] && break; sleep 0.1; done
cat >"$tmp/three.sh" <<THREE
$(detached "env TMPDIR=\"\${TMPDIR}x\" $tmp/lingerer 3602 >/dev/null 2>&1")
$(detached "env TMPDIR=\"\$TMPDIR/sub\" $tmp/lingerer 3603 >/dev/null 2>&1")
$(detached "env -u TMPDIR $tmp/lingerer 3604 >/dev/null 2>&1")
# Once each runs as itself, no longer as env with the run's TMPDIR.
for i in \$(seq 300); do
  pgrep -f '^$tmp/lingerer 3602\$' && pgrep -f '^$tmp/lingerer 3603\$' && pgrep -f '^$tmp/lingerer 3604\$' && break
  sleep 0.1
done >/dev/null
THREE
run "source \"$tmp/three.sh\"; exit 0"
for n in 3602 3603 3604; do
  runs "^$tmp/lingerer $n\$" || fail "a program without exactly the run's TMPDIR was stopped ($n)"
done
kill -0 "$other" 2>/dev/null || fail "the run beside it ended with this one"
touch "$tmp/other-may-end"
wait "$other" || fail "the run beside it failed"
[ "$status" -eq 0 ] || fail "a run that left nothing under its TMPDIR failed: $out"

# Held here for a check from outside that kills this test (tst_owntmpdirkilled.sh): the
# programs of case 3 run on meanwhile, and the file named says where this test's folder is.
if [ -n "${TST_OWNTMPDIR_HOLD:-}" ]; then
  echo "$tmp" >"$TST_OWNTMPDIR_HOLD"
  while :; do sleep 1; done
fi

# 4. The run killed outright with all under it, as CTest's timeout kills it (the process
#    tree stopped, then KILL): what the command left detached is stopped all the same, the
#    output closes and the folder goes.
kill_tree() {
  local child
  kill -STOP "$1" 2>/dev/null
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill -KILL "$1" 2>/dev/null
}
mkfifo "$tmp/output"
timeout 30 cat <"$tmp/output" >"$tmp/out" &
reader=$!
"$wrapper" "$base" bash -c "$(detached "$tmp/lingerer 3605"); exec $tmp/lingerer 3606" >"$tmp/output" 2>&1 &
killed=$!
for _ in $(seq 300); do runs "^$tmp/lingerer 3605\$" && runs "^$tmp/lingerer 3606\$" && break; sleep 0.1; done
kill_tree "$killed"
{ wait "$killed"; } 2>/dev/null
wait "$reader"
[ $? -ne 124 ] || fail "the output stayed open after the run was killed outright"
for _ in $(seq 100); do [ -z "$(ls -A "$base")" ] && break; sleep 0.1; done
runs "^$tmp/lingerer 360[56]\$" && fail "a program of the run killed outright still runs"
[ -z "$(ls -A "$base")" ] || fail "the run killed outright left its folder: $(ls -A "$base")"

# 5. The command's own status passes through when nothing is left.
run "exit 3"
[ "$status" -eq 3 ] || fail "a command's status 3 became $status"
[ -z "$out" ] || fail "a run that left nothing said: $out"
[ -z "$(ls -A "$base")" ] || fail "the runs left folders in the base: $(ls -A "$base")"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS: a run stops what it left running under its own TMPDIR, and nothing else"
