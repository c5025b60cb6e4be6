#!/usr/bin/env bash
# What `cmake --install` puts under a prefix (one with a space in it, as a home folder may
# have): the desktop entry passes desktop-file-validate, the icon is there scalable and at
# every usual size, the entry's Exec is the installed program, and that program, started by
# it, starts the Music stand-in installed beside it. With that stand-in gone, the installed
# program says which file is missing and starts no other (not the build tree's).
#   tst_install.sh CMAKE BUILD_DIR
# Needs the session bus of scripts/with-session, where the stand-in's bus name is free.
set -uo pipefail
cmake="$1"
build="$2"
tmp=$(mktemp -d)
prefix="$tmp/install root"
app=
standin=
cleanup() {
  [ -n "$app" ] && kill -KILL "$app" 2>/dev/null && wait "$app" 2>/dev/null
  [ -n "$standin" ] && kill -KILL "$standin" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
id=com.velstrad.Tavorin
busname=com.velstrad.Tavorin.MusicStandIn

if ! "$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: cmake --install into $prefix"
  exit 1
fi

entry="$prefix/share/applications/$id.desktop"
if [ ! -f "$entry" ]; then
  fail "no desktop entry at $entry; installed:"
  (cd "$prefix" 2>/dev/null && find . -type f | sort) || echo "  nothing"
  exit 1
fi
if ! command -v desktop-file-validate >/dev/null; then
  fail "desktop-file-validate is missing (Debian's desktop-file-utils; scripts/bootstrap installs it)"
else
  # It says nothing about an entry with no errors, warnings or hints.
  report=$(desktop-file-validate "$entry" 2>&1)
  status=$?
  [ "$status" -eq 0 ] && [ -z "$report" ] || fail "desktop-file-validate (status $status): $report"
fi

[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ ! -f "$png" ]; then
    fail "no ${size}x${size} icon at $png"
    continue
  fi
  # A PNG's signature, then its header chunk: width and height, 4 bytes each, big-endian.
  read -r -a head < <(od -An -tu1 -N24 "$png" | tr -s ' \n' '  ')
  magic="${head[1]} ${head[2]} ${head[3]}"
  width=$(((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19]))
  height=$(((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23]))
  [ "$magic" = "80 78 71" ] || fail "$png is not a PNG"
  [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] || fail "$png is ${width}x${height}, not ${size}x${size}"
done

# The entry's Exec as the desktop reads it: the string's escapes, then the command line's
# quoting (one argument here: the program).
exec_value=$(sed -n 's/^Exec=//p' "$entry")
program=$(python3 - "$exec_value" <<'PY'
import sys
value = sys.argv[1]
# The string's escapes.
text, i = "", 0
while i < len(value):
    if value[i] == "\\" and i + 1 < len(value):
        text += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(value[i + 1], "\\" + value[i + 1])
        i += 2
    else:
        text += value[i]
        i += 1
# The command line: words apart at spaces; in double quotes, \ escapes " ` $ and \.
words, word, quoted, started, i = [], "", False, False, 0
while i < len(text):
    c = text[i]
    if quoted and c == "\\" and i + 1 < len(text) and text[i + 1] in '"`$\\':
        word += text[i + 1]
        i += 2
        continue
    if c == '"':
        quoted, started = not quoted, True
    elif c == " " and not quoted:
        if started:
            words.append(word)
        word, started = "", False
    else:
        word += c
        started = True
    i += 1
if started:
    words.append(word)
print("\n".join(words))
PY
)
[ "$program" = "$prefix/bin/tavorin" ] || fail "Exec=$exec_value runs '$program', not the installed $prefix/bin/tavorin"
for file in "$prefix/bin/tavorin" "$prefix/libexec/tavorin/music-standin" "$prefix/libexec/tavorin/web-standin"; do
  [ -x "$file" ] || fail "$file is not an installed program"
done
if [ "$failures" -gt 0 ] || [ ! -x "$program" ]; then
  echo "$failures failed"
  exit 1
fi

run_env=(env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
  TAVORIN_WEB_BASE=http://127.0.0.1:9/ "QT_MESSAGE_PATTERN=%{type}|%{category}: %{message}")
help=$("${run_env[@]}" "$program" --help 2>&1) || fail "$program --help: $help"
grep -qF "Tavorin decides what the music player plays next." <<<"$help" || fail "$program --help says: $help"

# The installed program started as the entry starts it, with no stand-in on the bus: the
# stand-in it starts is the installed one.
owner_pid() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$busname" 2>/dev/null | sed -n 's/^ *uint32 //p'
}
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "FAIL: no session bus: run inside scripts/with-session"; exit 1; }
[ -z "$(owner_pid)" ] || { echo "FAIL: $busname is already on the session bus; this test starts its own"; exit 1; }
"${run_env[@]}" "$program" 2>"$tmp/app.err" &
app=$!
# A start on a busy machine may take long; a start that fails ends the wait.
for _ in $(seq 1200); do
  standin=$(owner_pid)
  [ -n "$standin" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$standin" ]; then
  fail "the installed program started no stand-in on the bus; its messages:"
  cat "$tmp/app.err"
else
  started=$(readlink "/proc/$standin/exe")
  [ "$started" = "$prefix/libexec/tavorin/music-standin" ] ||
    fail "the installed program started $started, not the installed $prefix/libexec/tavorin/music-standin"
fi
kill -KILL "$app" 2>/dev/null
wait "$app" 2>/dev/null
app=
if grep -E '^(warning|critical|fatal)\|' "$tmp/app.err"; then
  fail "the installed program's warnings above"
fi


# The installed stand-in gone: the program says so, naming the file, and starts none.
installed_standin="$prefix/libexec/tavorin/music-standin"
if [ -n "$standin" ]; then
  kill -TERM "$standin" 2>/dev/null
  for _ in $(seq 300); do
    [ -z "$(owner_pid)" ] && break
    sleep 0.1
  done
fi
standin=
mv "$installed_standin" "$tmp/music-standin.aside"
"${run_env[@]}" "$program" 2>"$tmp/app-missing.err" &
app=$!
said_missing() { grep -qF "Music stand-in is missing: $installed_standin" "$tmp/app-missing.err"; }
for _ in $(seq 1200); do
  standin=$(owner_pid)
  [ -n "$standin" ] && break
  said_missing && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
# Once it said so, a while for a stand-in it might start anyway.
if [ -z "$standin" ] && said_missing; then
  for _ in $(seq 50); do
    standin=$(owner_pid)
    [ -n "$standin" ] && break
    sleep 0.1
  done
fi
if [ -n "$standin" ]; then
  fail "with its stand-in missing, the installed program started $(readlink "/proc/$standin/exe")"
fi
if ! said_missing; then
  fail "with its stand-in missing, the installed program did not say that $installed_standin is missing; its messages:"
  cat "$tmp/app-missing.err"
fi
kill -KILL "$app" 2>/dev/null
wait "$app" 2>/dev/null
app=

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "PASS"
