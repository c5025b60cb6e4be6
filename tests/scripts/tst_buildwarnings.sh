#!/usr/bin/env bash
# A build made without the test suite, as the install makes it, has no target of the suite
# (the test programs' precompiled headers among them), and the batch of sources whose
# coroutines keep lambdas and types of their file's anonymous namespace across a
# suspension (the web client's) compiles without a warning.
#   tst_buildwarnings.sh CMAKE SOURCE_DIR
set -uo pipefail
cmake="$1"
source_dir="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build="$tmp/build"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! "$cmake" -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVORIN_BUILD_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$tmp/configure.log" 2>&1; then
  cat "$tmp/configure.log"
  echo "FAIL: configuring a build without the tests"
  exit 1
fi
grep -n -E "CMake (Deprecation )?Warning|warning:" "$tmp/configure.log" && fail "configuring printed a warning"

targets=$(ninja -C "$build" -t targets all | sed -n 's/^\([^:]*\): .*/\1/p')
suite=$(grep -E '^(tavorin_pch[a-z_]*_test|[a-z]+_tst_[a-z_]+)$' <<<"$targets" | sort -u)
[ -z "$suite" ] || fail "a build without the tests still makes these targets of the suite:" $suite

# The batch's compile command as the build runs it, less its precompiled header (not made
# here): the warnings come from the compiler's front end, so checking the syntax shows them.
command=$(python3 - "$build/compile_commands.json" <<'PY'
import json, shlex, sys
for entry in json.load(open(sys.argv[1])):
    if "/TavorinServices.dir/Unity/" not in entry["file"]:
        continue
    if "/app/services/webclient.cpp\"" not in open(entry["file"]).read():
        continue
    words, out, skip = shlex.split(entry["command"]), [], False
    for word in words:
        if skip:
            skip = False
        elif word == "-include":
            skip = True
        elif word != "-Winvalid-pch":
            out.append(word)
    print(shlex.join(out + ["-fsyntax-only"]))
    break
PY
)
if [ -z "$command" ]; then
  fail "no batch of the services library holds webclient.cpp"
elif ! (cd "$build" && eval "$command") >"$tmp/build.log" 2>&1; then
  cat "$tmp/build.log"
  fail "compiling the batch that holds webclient.cpp"
elif grep -q "warning:" "$tmp/build.log"; then
  grep "warning:" "$tmp/build.log" | head -n 5
  fail "compiling the batch that holds webclient.cpp printed $(grep -c 'warning:' "$tmp/build.log") warnings"
fi

[ "$failures" -eq 0 ] && echo "PASS" || exit 1
