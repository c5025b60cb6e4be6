#!/usr/bin/env bash
# The demo (scripts/run) hands the app its web stand-in's address and catalogue tokens
# however long the stand-in takes to start, and says so when the stand-in does not start.
# The build folder it runs is made here: a web stand-in that is slow to start or never
# does, and an app that reports what it was handed.
#   tst_rundemo.sh SCRIPTS_DIR
set -uo pipefail
scripts="$1"
. "$(dirname "$0")/checks.sh"

build="$tmp/build"
mkdir -p "$build/platform/music" "$build/platform/web" "$build/app"
# No Music stand-in of its own: the app would start one.
printf '#!/bin/sh\nexit 0\n' >"$build/platform/music/music-standin"
# Writes the token file, then the port file, after WEB_DELAY seconds; with WEB_FAILS it
# ends at once without them.
cat >"$build/platform/web/web-standin" <<'WEB'
#!/usr/bin/env bash
[ -z "${WEB_FAILS:-}" ] || exit 1
while [ $# -gt 0 ]; do
  case "$1" in
    --port-file) port="$2"; shift ;;
    --token-file) tokens="$2"; shift ;;
  esac
  shift
done
sleep "$WEB_DELAY"
printf 'developer\nuser\n' >"$tokens"
echo 47123 >"$port"
exec sleep 600
WEB
cat >"$build/app/tavorin" <<'APP'
#!/usr/bin/env bash
{
  echo "base=$TAVORIN_WEB_BASE"
  echo "tokens=$(tr '\n' ' ' <"$TAVORIN_DEMO_TOKEN_FILE")"
} >"$APP_SEEN"
APP
chmod +x "$build"/platform/*/* "$build/app/tavorin"

# Runs the demo with the web stand-in's delay (and its failing); the demo's output in
# $tmp/NAME.err, what the app was handed in $tmp/NAME.seen.
demo() {
  local name="$1" delay="$2" fails="${3:-}"
  env TAVORIN_BUILD_DIR="$build" TAVORIN_DEMO_DIR="$tmp/$name" TAVORIN_RUN_PREBUILT=1 DISPLAY=:99 \
      WEB_DELAY="$delay" WEB_FAILS="$fails" APP_SEEN="$tmp/$name.seen" \
      timeout 120 "$scripts/run" >/dev/null 2>"$tmp/$name.err"
}

# 1. A stand-in slower to start than a plain build's: the app still gets its port and tokens.
for delay in 0 7; do
  demo "slow$delay" "$delay"
  rc=$?
  [ "$rc" -eq 0 ] || fail "a web stand-in taking ${delay} s: the demo ended with $rc: $(cat "$tmp/slow$delay.err")"
  seen=$(cat "$tmp/slow$delay.seen" 2>/dev/null)
  [ "$seen" = $'base=http://127.0.0.1:47123/\ntokens=developer user ' ] \
      || fail "a web stand-in taking ${delay} s: the app was handed: ${seen:-nothing}"
done

# 2. A stand-in that ends without starting: the demo says so and starts no app.
demo failed 0 yes
rc=$?
[ "$rc" -ne 0 ] || fail "a web stand-in that did not start: the demo ended with 0"
[ ! -e "$tmp/failed.seen" ] || fail "a web stand-in that did not start: the app was started anyway"
grep -q "^run: the web stand-in did not start" "$tmp/failed.err" \
    || fail "a web stand-in that did not start: the demo did not say so: $(cat "$tmp/failed.err")"

[ "$failures" -eq 0 ] && echo "PASS" || exit 1
