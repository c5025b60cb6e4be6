#!/usr/bin/env python3
"""Soak run: drives the real Tavorin through the window system for a given time.

The app starts exactly as scripts/run starts it (private session bus, the Music and web
stand-ins, the demo library in a folder of its own) on a virtual screen of its own (Xvfb,
openbox, Qt's xcb platform and default render loop). Every input is a real X event sent
through XTest (xdotool): clicks, right clicks, wheel turns, typing, shortcuts, menus,
window resizes. Most actions go to named controls read from the accessibility tree the app
exposes (a11y.py): every button, menu item, row menu and share button is within reach, and
the summary lists every action known with how often it ran. Every choice is drawn from one
seed, so a run that finds a crash reproduces with --seed N.

It records crashes (exit status, core dump and backtrace), sanitizer reports, every Qt
warning on standard error (QML's and any other, from the app and its stand-ins) and windows
that stayed open when they were closed, and ends with a summary. The exit status is 1 when
the run saw a crash, a sanitizer report or a Qt warning, 0 otherwise.

Usage: tools/soak/soak.py [--seed N] [--minutes M] [--build DIR] [--out DIR] [--actions a,b] [--shares N]
"""
import argparse
import collections
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import a11y  # noqa: E402

TOP = Path(__file__).resolve().parents[2]
SCREEN = (1280, 800)

# Window titles (as the app sets them) and what closes each one.
WINDOW_KINDS = {
    "Tavorin": "main",
    "Fetch Crowd Rating & Tags": "crowd",
    "Look Up Vibes": "vibes",
    "Test Vibe Lookup": "vibePilot",
    "Tavorin Mini Player": "mini",
    "Settings": "settings",
    "Guru Discover": "guruDiscover",
    "Find Original Years": "years",
    "Tavorin Help": "help",
    "About Tavorin": "about",
}
# Windows a close (Escape, Escape, Ctrl+W) must close.
CLOSABLE = {"crowd", "vibes", "vibePilot", "settings", "guruDiscover", "years", "help", "about"}

# The app's shortcuts in the main window (xdotool key names).
NEXT_SONG_KEY = "ctrl+alt+n"
OPEN_SHORTCUTS = [
    "ctrl+comma",          # Settings
    "ctrl+shift+v",        # Look Up Vibes
    "ctrl+shift+f",        # Fetch Crowd Rating & Tags
    "ctrl+g",              # Guru Discover
    "ctrl+alt+m",          # Mini Player
    "ctrl+question",       # Help
    "F1",                  # Help
    "ctrl+f",              # library search
]
MAIN_SHORTCUTS = [
    NEXT_SONG_KEY,         # next song
    "ctrl+1", "ctrl+2", "ctrl+3", "ctrl+4", "ctrl+5", "ctrl+0",
    "ctrl+z", "ctrl+shift+z",
    "ctrl+shift+s",        # fold the left column
    "ctrl+r",              # rescan
]
WINDOW_KEYS = ["Return", "Escape", "Tab", "shift+Tab", "space", "Up", "Down", "Left", "Right",
               "Page_Down", "Home", "End", "ctrl+a", "ctrl+bracketleft", "ctrl+bracketright",
               "ctrl+Return", "ctrl+w", "BackSpace", "Delete", "KP_Enter", "ctrl+KP_Enter", "ctrl+f", "ctrl+z",
               "ctrl+shift+z", "Menu", "shift+F10"]
# Typed into fields: ordinary words, numbers out of range, odd characters, long text.
TEXTS = ["rock", "Jazz", "1975", "-1", "0", "99999", "abc", "  ", "sk-ant-test-key-0000",
         "<b>bold</b>", "'; DROP TABLE songs; --", "\u00e9t\u00e9 \u00fc\u00df", "%s%n", "a" * 120,
         "2024-13-45", "1e9", "..", "/", "\\", "\"quoted\"", "emoji \U0001F3B8"]

# Every message of Qt's logging in the app and its stand-ins starts with its type (the
# environment sets QT_MESSAGE_PATTERN), so a warning is known whoever wrote it: QML,
# Qt Quick's models and animations, Qt's other modules or the project's own categories.
MESSAGE_PATTERN = "qt.%{type}: %{if-category}%{category}: %{endif}%{message}"
QT_MESSAGE = re.compile(r"^qt\.(debug|info|warning|critical|fatal): ")
QT_WARNING = re.compile(r"^qt\.(warning|critical|fatal): ")
# Lines that did not come through Qt's logging (a handler of its own, a child's output)
# still count when they read as QML's warnings.
QML_WARNING = re.compile(r"(\.qml:\d+|^QML |\bqt\.qml\b|\bQQmlComponent\b|\bQQmlEngine\b)")
SANITIZER = re.compile(r"(ERROR: (AddressSanitizer|LeakSanitizer|ThreadSanitizer)|runtime error:)")
PROJECT_FRAME = re.compile(r"/(app|core|platform|tools)/[^ :]+\.(cpp|h)(:\d+)?")


class Run:
    """One soak run: the screen, the app and its records."""

    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.out = Path(args.out)
        self.out.mkdir(parents=True, exist_ok=True)
        # A fresh demo library and fresh records for every run into the same folder.
        for old in [self.out / "demo", *self.out.glob("launch-*")]:
            shutil.rmtree(old, ignore_errors=True)
        self.build = Path(args.build).resolve()
        self.actions = collections.deque(maxlen=100)
        self.action_count = 0
        self.launches = 0
        self.windows_seen = set()
        self.windows_opened = 0
        self.kinds_opened = collections.Counter()
        self.crashes = []
        self.left_open = []
        self.qt_warnings = collections.Counter()
        self.sanitizer_reports = []
        self.quits = 0
        self.quit_missed = 0
        self.action_kinds = collections.Counter()
        self.feeding_reached = 0
        self.guru_layout_switched = 0
        self.guru_layout_unread = 0
        self.lost_untold = []
        self.quit_checks = collections.Counter()
        self.tag_quits = []
        self.signal_quits = collections.Counter()
        self.after_next_start = None
        # Every action the run took, by name (see action_name), and every control it saw
        # on offer; the summary's table lists them with the known ones from INVENTORY.
        self.done = collections.Counter()
        self.offered = set()
        # What the run goes for next (see Reach), with the record of earlier runs when given;
        # how often each control was on offer on top of its window; the last read of each
        # window's top ({kind: (action count then, names, {name: control})}), which the
        # choice goes by until the control chosen is looked for again; the actions each
        # count ran.
        self.inventory = set(read_inventory())
        self.reach = Reach(read_record(args.record) if args.record else {}, self.inventory)
        # How often each control was pressed, by its window, name and place: of the controls
        # of one name (a group's Edit button) the one pressed least is the one on offer.
        self.pressed = collections.Counter()
        self.offered_count = collections.Counter()
        self.last_read = {}
        self.did_at = {}
        self.unnamed = collections.Counter()
        self.unnamed_at = {}
        self.shares = 0
        self.a11y_bus = None
        self.a11y_bridge = None
        self.reader = None
        self.a11y_app = None
        self.app = None
        self.app_log = None
        self.env = None
        self.xvfb = None
        self.wm = None
        self.started = time.monotonic()
        self.driving_since = self.started
        self.log_file = open(self.out / "actions.log", "w", buffering=1)

    # ----- the screen -----------------------------------------------------------------
    def start_screen(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=open(self.out / "xvfb.log", "w"))
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise SystemExit("soak: Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        self.xenv = env
        self.wm = subprocess.Popen(["openbox", "--sm-disable", "--config-file", str(self.openbox_config())], env=env,
                                   stdout=subprocess.DEVNULL, stderr=open(self.out / "openbox.log", "w"))
        for _ in range(100):
            if subprocess.run(["wmctrl", "-m"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        self.note(f"screen {self.display} ({SCREEN[0]}x{SCREEN[1]}), openbox")

    def openbox_config(self):
        """Openbox's own settings without its key bindings and with one desktop: every key
        the run sends goes to the app, and no window leaves the one desktop the run watches.
        (The app's keys are free under openbox's default bindings too; app_tst_desktopkeys
        checks them there.)"""
        system = Path("/etc/xdg/openbox/rc.xml")
        text = system.read_text() if system.exists() else (
            '<?xml version="1.0" encoding="UTF-8"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc">\n'
            '<desktops><number>1</number></desktops>\n<keyboard></keyboard>\n</openbox_config>\n')
        text = re.sub(r"<keyboard>.*</keyboard>", "<keyboard></keyboard>", text, flags=re.S)
        text = re.sub(r"(<desktops>.*?<number>)\d+(</number>)", r"\g<1>1\g<2>", text, count=1, flags=re.S)
        path = self.out / "openbox-rc.xml"
        path.write_text(text)
        return path

    # ----- the app ----------------------------------------------------------------------
    def app_environment(self):
        env = dict(self.xenv)
        # As scripts/run starts it, without building: the soak runs a build made before.
        env.update(TAVORIN_BUILD_DIR=str(self.build), TAVORIN_DEMO_DIR=str(self.out / "demo"),
                   TAVORIN_RUN_PREBUILT="1", QT_QPA_PLATFORM="xcb")
        # Qt's own choices: the default (threaded) render loop and the OpenGL scene graph.
        for name in ("QSG_RENDER_LOOP", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_LOGGING_RULES"):
            env.pop(name, None)
        env["QT_MESSAGE_PATTERN"] = MESSAGE_PATTERN
        # What the app hands to the desktop (a mail, a web page, a folder) goes to the
        # run's own handler, which only writes it down: xdg-open runs as it would, on no
        # desktop's own rules, and finds the handler for every kind of address; a browser
        # it would fall back on is the handler too.
        for name in ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                     "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "MATE_DESKTOP_SESSION_ID"):
            env.pop(name, None)
        env["BROWSER"] = str(self.opener_path)
        # The app's line for each tag pill click, which the quit during a tag write reads.
        env["QT_LOGGING_RULES"] = "com.velstrad.Tavorin.Tags.debug=true"
        source = self.source_of_build()
        asan = [f"suppressions={source}/scripts/asan-suppressions.txt"] if (source / "scripts/asan-suppressions.txt").exists() else []
        lsan = [f"suppressions={source}/scripts/sanitizer-suppressions.txt"] if (source / "scripts/sanitizer-suppressions.txt").exists() else []
        env.setdefault("ASAN_OPTIONS", ":".join(asan + ["detect_leaks=1", "abort_on_error=1",
                                                         "detect_stack_use_after_return=0"]))
        env.setdefault("LSAN_OPTIONS", ":".join(lsan + ["print_suppressions=0"]))
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
        return env

    def source_of_build(self):
        cache = self.build / "CMakeCache.txt"
        if cache.exists():
            for line in cache.read_text(errors="replace").splitlines():
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    return Path(line.split("=", 1)[1])
        return TOP

    @property
    def opener_path(self):
        return self.out / "opener" / "tavorin-soak-opener"

    @property
    def opened_log(self):
        return self.out / "opened.log"

    def install_opener(self):
        """The run's handler for what the app opens on the desktop: a script that writes the
        address into opened.log, named the default for mail, web pages and folders in the
        demo folder's settings, which scripts/run gives the app as its XDG folders."""
        self.opener_path.parent.mkdir(exist_ok=True)
        self.opener_path.write_text(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.opened_log}"\n')
        self.opener_path.chmod(0o755)
        kinds = ["x-scheme-handler/mailto", "x-scheme-handler/http", "x-scheme-handler/https", "inode/directory",
                 "text/html", "text/plain"]
        apps = self.out / "demo" / "data" / "applications"
        apps.mkdir(parents=True, exist_ok=True)
        (apps / "tavorin-soak-opener.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Soak opener\nNoDisplay=true\n"
            f"Exec={self.opener_path} %u\nMimeType={';'.join(kinds)};\n")
        config = self.out / "demo" / "config"
        config.mkdir(parents=True, exist_ok=True)
        defaults = "[Default Applications]\n" + "".join(f"{k}=tavorin-soak-opener.desktop\n" for k in kinds)
        (config / "mimeapps.list").write_text(defaults)
        (apps / "mimeapps.list").write_text(defaults)

    def opened_since(self, seen):
        """The addresses the handler was given past the first `seen`."""
        try:
            lines = self.opened_log.read_text(errors="replace").splitlines()
        except OSError:
            return []
        return lines[seen:]

    # ----- the accessibility tree ----------------------------------------------------------
    def start_a11y(self):
        """The run's accessibility bus, and its reader; without PyGObject's Atspi the run
        goes on without the actions that need it (and says so)."""
        if not a11y.available():
            self.note("accessibility: PyGObject's Atspi is missing (scripts/bootstrap installs it); "
                      "the actions on named controls are left out")
            return
        self.a11y_log = open(self.out / "a11y.log", "w")
        self.a11y_bus, address = a11y.start_bus(self.a11y_log)
        self.reader = a11y.Reader(address)
        self.a11y_address = address
        self.note(f"accessibility bus {address}")

    def join_a11y(self):
        """Offers the run's accessibility bus on the session bus of the app just started;
        the app joins it a moment later (looked for when first needed)."""
        self.a11y_app = None
        if not self.reader:
            return
        if self.a11y_bridge and self.a11y_bridge.poll() is None:
            self.a11y_bridge.terminate()
        session = None
        for _ in range(50):
            # The app and the Music stand-in run on the app's bus (scripts/run's own
            # processes were started with the run's).
            for pid in self.x("pgrep", "-s", str(self.app.pid), "-x", "tavorin|music-standin").split():
                try:
                    environ = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
                except OSError:
                    continue
                for entry in environ:
                    if entry.startswith(b"DBUS_SESSION_BUS_ADDRESS="):
                        session = entry.split(b"=", 1)[1].decode()
                if session:
                    break
            if session:
                break
            time.sleep(0.1)
        if not session:
            self.note("accessibility: the app's session bus was not found")
            return
        self.a11y_bridge = a11y.start_bridge(session, self.a11y_address, self.a11y_log)

    def a11y_root(self):
        """The app in the accessibility tree, or None."""
        if not self.reader or not self.app or self.app.poll() is not None:
            return None
        if self.a11y_app is not None:
            return self.a11y_app
        pids = self.x("pgrep", "-s", str(self.app.pid), "-x", "tavorin").split()
        if not pids:
            return None
        deadline = time.monotonic() + 20 * self.args.slow
        while time.monotonic() < deadline:
            root = self.reader.application(int(pids[0]))
            if root is not None and self.reader.windows(root):
                self.a11y_app = root
                return root
            time.sleep(0.5)
        self.note("accessibility: the app did not join the accessibility bus")
        return None

    def launch(self):
        self.install_opener()
        self.launches += 1
        run_dir = self.out / f"launch-{self.launches}"
        run_dir.mkdir(exist_ok=True)
        self.run_dir = run_dir
        self.app_log = run_dir / "stderr.log"
        self.stderr_seen = 0
        self.note(f"launch {self.launches}: {self.build}/app/tavorin")
        self.app = subprocess.Popen(
            ["bash", "-c", 'ulimit -c unlimited 2>/dev/null; exec "$0" "$@"', str(TOP / "scripts/run")],
            cwd=run_dir, env=self.app_environment(), stdin=subprocess.DEVNULL,
            stdout=open(run_dir / "stdout.log", "w"), stderr=open(self.app_log, "w"), start_new_session=True)
        deadline = time.monotonic() + self.args.start_timeout
        while time.monotonic() < deadline:
            if self.app.poll() is not None:
                return False
            if self.window_of_kind("main"):
                self.join_a11y()
                # The library loads and the first song starts.
                self.pause(4.0)
                self.list_windows()
                return True
            time.sleep(0.5)
        self.note("the main window did not appear")
        return False

    def stop_app(self):
        self.a11y_app = None
        if self.app and self.app.poll() is None:
            try:
                os.killpg(self.app.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.app.wait(20)
            except subprocess.TimeoutExpired:
                os.killpg(self.app.pid, signal.SIGKILL)
                self.app.wait()

    def read_stderr(self):
        """Counts the Qt warnings and sanitizer reports written since the last look."""
        if not self.app_log or not self.app_log.exists():
            return
        with open(self.app_log, errors="replace") as f:
            f.seek(self.stderr_seen)
            text = f.read()
            self.stderr_seen = f.tell()
        lines = text.splitlines()
        for i, line in enumerate(lines):
            if is_qt_warning(line):
                self.qt_warnings[re.sub(r"0x[0-9a-f]+", "0x…", line.strip())] += 1
                self.note(f"Qt warning: {line.strip()}")
            if SANITIZER.search(line):
                report = "\n".join(lines[i:i + 60])
                project = PROJECT_FRAME.search(report) is not None
                self.sanitizer_reports.append({"line": line.strip(), "project": project,
                                               "launch": self.launches, "action": self.action_count})
                self.note(f"sanitizer report ({'project code' if project else 'outside the project'}): {line.strip()}")

    def check_exit(self, expected=False):
        """After the app ended: a crash unless it quit cleanly. Each end is judged once (an
        action that quits judges it, and the run's loop then sees the app gone)."""
        if getattr(self.app, "judged", False):
            return
        self.app.judged = True
        rc = self.app.returncode
        self.read_stderr()
        if rc == 0 and expected:
            return
        if rc == 0:
            self.quits += 1
            self.note("the app quit (a menu or shortcut chose Quit)")
            return
        crash = {"launch": self.launches, "exit": rc, "action": self.action_count,
                 "seed": self.args.seed, "last_actions": list(self.actions)}
        cores = sorted(self.run_dir.glob("core*"))
        if cores and shutil.which("gdb"):
            crash["core"] = str(cores[-1])
            bt = subprocess.run(["gdb", "-batch", "-ex", "thread apply all bt 30", str(self.build / "app/tavorin"),
                                 str(cores[-1])], capture_output=True, text=True, timeout=600)
            (self.run_dir / "backtrace.txt").write_text(bt.stdout + bt.stderr)
            crash["backtrace"] = str(self.run_dir / "backtrace.txt")
        with open(self.app_log, errors="replace") as f:
            crash["stderr_tail"] = f.read().splitlines()[-15:]
        self.crashes.append(crash)
        self.note(f"CRASH: exit status {rc} after action {self.action_count}; seed {self.args.seed}")
        for line in self.actions:
            self.note(f"    {line}")

    # ----- X helpers ----------------------------------------------------------------------
    def x(self, *argv, timeout=10):
        try:
            r = subprocess.run(list(argv), env=self.xenv, capture_output=True, text=True, timeout=timeout)
            return r.stdout
        except subprocess.TimeoutExpired:
            return ""

    def list_windows(self):
        """The app's windows on the screen: [(id, kind, x, y, w, h)]."""
        result = []
        for line in self.x("wmctrl", "-l", "-G").splitlines():
            parts = line.split(None, 7)
            if len(parts) < 8:
                continue
            wid, _desk, x, y, w, h, _host, title = parts
            kind = WINDOW_KINDS.get(title)
            if not kind:
                continue
            result.append((int(wid, 16), kind, int(x), int(y), int(w), int(h)))
        # An opening: a window on screen now that was not at the last look (the app hides
        # and shows its windows again, so one window can open many times).
        shown = {(w[0], w[1]) for w in result}
        for wid, kind in shown - self.windows_seen:
            self.windows_opened += 1
            self.kinds_opened[kind] += 1
            self.reach.learn_window(kind, self.cause())
        # A window read again after it opened anew is not compared with what it showed before.
        for kind in set(self.last_read) - {kind for _wid, kind in shown}:
            del self.last_read[kind]
        self.windows_seen = shown
        return result

    def window_of_kind(self, kind):
        for w in self.list_windows():
            if w[1] == kind:
                return w
        return None

    def geometry(self, wid):
        out = self.x("xdotool", "getwindowgeometry", "--shell", str(wid))
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        try:
            return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])
        except (KeyError, ValueError):
            return None

    def activate(self, wid):
        self.x("xdotool", "windowactivate", "--sync", str(wid), timeout=4)

    def key(self, *keys):
        self.x("xdotool", "key", "--clearmodifiers", "--delay", "40", *keys)

    def click(self, x, y, button=1, repeat=1):
        self.x("xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", str(repeat),
               "--delay", "80", str(button))

    def screenshot(self, name):
        """A picture of the whole screen into the records, when ffmpeg is there to take it."""
        if shutil.which("ffmpeg"):
            self.x("ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", f"{SCREEN[0]}x{SCREEN[1]}",
                   "-i", self.display, "-frames:v", "1", str(self.out / name), timeout=20)

    def pause(self, seconds):
        time.sleep(seconds * self.args.slow)

    # ----- records ------------------------------------------------------------------------
    def note(self, text):
        stamp = f"[{time.monotonic() - self.started:8.1f}s]"
        self.log_file.write(f"{stamp} {text}\n")
        if self.args.verbose:
            print(f"{stamp} {text}", flush=True)

    def act(self, text):
        self.action_count += 1
        line = f"#{self.action_count} {text}"
        self.actions.append(line)
        self.note(line)

    # ----- actions ------------------------------------------------------------------------
    def point_in(self, geo, top_margin=0):
        x, y, w, h = geo
        return (x + self.rng.randrange(4, max(5, w - 4)),
                y + top_margin + self.rng.randrange(4, max(5, h - top_margin - 4)))

    def pick_window(self, windows, prefer_main=0.35):
        if self.rng.random() < prefer_main:
            main = [w for w in windows if w[1] == "main"]
            if main:
                return main[0]
        return self.rng.choice(windows)

    def a_shortcut_open(self, windows):
        main = [w for w in windows if w[1] == "main"]
        if not main:
            return
        keys = self.rng.choice(OPEN_SHORTCUTS)
        self.act(f"main: {keys}")
        self.did(f"main: key {keys}")
        self.activate(main[0][0])
        self.key(keys)
        self.pause(1.2)

    def a_main_shortcut(self, windows):
        main = [w for w in windows if w[1] == "main"]
        if not main:
            return
        keys = self.rng.choice(MAIN_SHORTCUTS)
        self.act(f"main: {keys}")
        self.did(f"main: key {keys}")
        self.activate(main[0][0])
        self.key(keys)
        self.pause(0.6)

    def menu_button(self, main):
        geo = self.geometry(main[0])
        if not geo:
            return None
        x, y, w, _h = geo
        # The menus' button is the header's last item, 24 px in from the right edge.
        return x + w - 24 - 12, y + 26

    def a_menu(self, windows):
        """Opens the app's menus and walks them: a random item, or a chosen one."""
        main = [w for w in windows if w[1] == "main"]
        if not main:
            return
        where = self.menu_button(main[0])
        if not where:
            return
        menu = self.rng.randrange(6)
        item = self.rng.randrange(14)
        finish = self.rng.choice(["Return", "Return", "Return", "Escape"])
        self.act(f"menus: menu {menu}, item {item}, {finish}")
        self.activate(main[0][0])
        self.click(*where)
        self.pause(0.5)
        keys = ["Down"] * (menu + 1) + ["Right"] + ["Down"] * (item + 1) + [finish]
        if finish == "Escape":
            keys.append("Escape")
        self.key(*keys)
        self.pause(1.2)

    def a_click(self, windows):
        target = self.pick_window(windows)
        geo = self.geometry(target[0])
        if not geo:
            return
        x, y = self.point_in(geo)
        repeat = 2 if self.rng.random() < 0.1 else 1
        self.act(f"{target[1]}: click at {x - geo[0]},{y - geo[1]}" + (" twice" if repeat == 2 else ""))
        self.activate(target[0])
        self.click(x, y, 1, repeat)
        self.pause(0.5)

    def a_header_click(self, windows):
        main = [w for w in windows if w[1] == "main"]
        if not main:
            return
        geo = self.geometry(main[0][0])
        if not geo:
            return
        x = geo[0] + self.rng.randrange(80, geo[2] - 4)
        y = geo[1] + self.rng.randrange(14, 40)
        self.act(f"main: header click at {x - geo[0]},{y - geo[1]}")
        self.activate(main[0][0])
        self.click(x, y)
        self.pause(0.8)

    def a_right_click(self, windows):
        target = self.pick_window(windows, prefer_main=0.6)
        geo = self.geometry(target[0])
        if not geo:
            return
        x, y = self.point_in(geo, top_margin=52 if target[1] == "main" else 0)
        steps = self.rng.randrange(0, 12)
        finish = self.rng.choice(["Return", "Return", "Escape"])
        self.act(f"{target[1]}: right click at {x - geo[0]},{y - geo[1]}, Down x{steps}, {finish}")
        self.activate(target[0])
        self.click(x, y, 3)
        self.pause(0.5)
        self.key(*(["Down"] * steps + [finish]))
        self.pause(0.8)

    def a_type(self, windows):
        target = self.pick_window(windows, prefer_main=0.2)
        geo = self.geometry(target[0])
        if not geo:
            return
        x, y = self.point_in(geo)
        text = self.rng.choice(TEXTS)
        finish = self.rng.choice(["Return", "Tab", "Escape", None])
        self.act(f"{target[1]}: click at {x - geo[0]},{y - geo[1]}, type {text!r}, {finish}")
        self.activate(target[0])
        self.click(x, y)
        self.pause(0.3)
        self.x("xdotool", "type", "--delay", "15", "--", text, timeout=30)
        if finish:
            self.key(finish)
        self.pause(0.6)

    def a_key(self, windows):
        target = self.pick_window(windows, prefer_main=0.2)
        keys = [self.rng.choice(WINDOW_KEYS) for _ in range(self.rng.randrange(1, 4))]
        if target[1] == "main":
            keys = [k for k in keys if k != "ctrl+w"] or ["Escape"]
        self.act(f"{target[1]}: keys {' '.join(keys)}")
        for k in keys:
            self.did(f"{target[1]}: key {k}")
        self.activate(target[0])
        self.key(*keys)
        self.pause(0.6)

    def a_wheel(self, windows):
        target = self.pick_window(windows)
        geo = self.geometry(target[0])
        if not geo:
            return
        x, y = self.point_in(geo)
        button = self.rng.choice([4, 5])
        turns = self.rng.randrange(1, 8)
        self.act(f"{target[1]}: wheel {'up' if button == 4 else 'down'} x{turns} at {x - geo[0]},{y - geo[1]}")
        self.click(x, y, button, turns)
        self.pause(0.4)

    def a_close(self, windows):
        others = [w for w in windows if w[1] in CLOSABLE]
        if not others:
            return
        target = self.rng.choice(others)
        self.act(f"{target[1]}: close (Escape, Escape, Ctrl+W)")
        self.activate(target[0])
        self.key("Escape")
        self.pause(0.3)
        self.key("Escape")
        self.pause(0.3)
        self.key("ctrl+w")
        for _ in range(int(10 * self.args.slow)):
            self.pause(0.3)
            if not any(w[0] == target[0] for w in self.list_windows()):
                return
        if self.app.poll() is None:
            # Which window had the keys tells a window that ignored them from one that never
            # got them.
            active = self.x("xdotool", "getactivewindow").strip()
            kinds = {w[0]: w[1] for w in self.list_windows()}
            had_keys = kinds.get(int(active), active or "none") if active.isdigit() else "none"
            self.left_open.append({"window": target[1], "action": self.action_count, "launch": self.launches,
                                   "active": had_keys})
            self.note(f"left open: {target[1]} stayed after Escape, Escape, Ctrl+W (active window: {had_keys})")
            self.screenshot(f"left-open-{self.action_count}.png")

    def a_resize(self, windows):
        target = self.pick_window(windows, prefer_main=0.3)
        geo = self.geometry(target[0])
        if not geo:
            return
        self.act(f"{target[1]}: resize to the minimum and back to {geo[2]}x{geo[3]}")
        self.x("xdotool", "windowsize", str(target[0]), "200", "150")
        self.pause(1.0)
        self.x("xdotool", "windowsize", str(target[0]), str(geo[2]), str(geo[3]))
        self.pause(0.8)

    def a_quit_while_script(self, windows):
        """Next song (a player script) and Quit straight after it; then a fresh start."""
        main = [w for w in windows if w[1] == "main"]
        if not main:
            return
        delay = self.rng.choice([0.0, 0.05, 0.2])
        self.act(f"main: {NEXT_SONG_KEY}, then ctrl+q {int(delay * 1000)} ms later")
        self.activate(main[0][0])
        self.key(NEXT_SONG_KEY)
        time.sleep(delay)
        self.did("main: key ctrl+q")
        self.key("ctrl+q")
        self.wait_for_quit()

    # ----- what the screen shows --------------------------------------------------------
    def grab(self, x, y, w, h):
        """The screen's pixels in a rectangle as RGB bytes (empty without ffmpeg)."""
        if not shutil.which("ffmpeg"):
            return b""
        try:
            return subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-video_size", f"{w}x{h}",
                                   "-i", f"{self.display}+{x},{y}", "-frames:v", "1", "-f", "rawvideo",
                                   "-pix_fmt", "rgb24", "-"], env=self.xenv, capture_output=True, timeout=20).stdout
        except subprocess.TimeoutExpired:
            return b""

    def pixel(self, x, y):
        data = self.grab(x, y, 1, 1)
        return tuple(data[:3]) if len(data) >= 3 else None

    def start_pill(self, geo):
        """The start pill in the main window's header: (centre x, centre y, state), found on
        screen as the one run of a single colour 60 to 100 px long in the header's left part
        (the pill is 96 px wide, 28 high, 12 px below the top; folding the column moves it).
        Its state is read from its colour: "start" (blue: Start or Resume), "feeding" (green),
        "other" (a countdown, Standby or Retry)."""
        x, y, w, _h = geo
        width = min(560, w)
        row = self.grab(x, y + 16, width, 1)
        if len(row) < width * 3:
            return None
        pixels = [tuple(row[i * 3:i * 3 + 3]) for i in range(width)]
        background = pixels[0]
        start = 0
        for i in range(1, width + 1):
            if i == width or max(abs(a - b) for a, b in zip(pixels[i], pixels[start])) > 6:
                colour = pixels[start]
                if 60 <= i - start <= 100 and max(abs(a - b) for a, b in zip(colour, background)) > 12:
                    r, g, b = colour
                    state = ("start" if b > r + 60 and b > g + 30 else
                             "feeding" if g > r + 10 and g > b + 10 else "other")
                    return x + (start + i) // 2, y + 26, state
                start = i
        return None

    def welcome_button(self, geo):
        """Get Started on the Welcome sheet a fresh start shows over the main window (the
        sheet is 820 x 740 in the window's middle), when its blue is there."""
        x, y, w, h = geo
        spot = (x + w // 2 + 315, y + h // 2 + 338)
        colour = self.pixel(*spot)
        return spot if colour and colour[2] > 200 and colour[2] > colour[0] + 40 else None

    def main_window_and_geometry(self, windows):
        """The main window's id and its place and size on the screen; (None, None) without them."""
        main = [w for w in windows if w[1] == "main"]
        if not main:
            return None, None
        return main[0][0], self.geometry(main[0][0])

    def a_quit_while_feeding(self, windows, how="ctrl+q"):
        """Start (the pill in the main window's header, found on screen), Feeding with a long
        Up Next still being drawn for a moment, and Quit; then a fresh start. A Welcome sheet
        over the window is closed first; a countdown or Standby is clicked once more."""
        wid, geo = self.main_window_and_geometry(windows)
        if not geo:
            return
        delay = self.rng.choice([0.5, 2.0, 5.0])
        self.act(f"main: click Start until Feeding, then {how} {int(delay * 1000)} ms later")
        self.start_feeding(wid, geo)
        time.sleep(delay * self.args.slow)
        self.quit_by(how, "feeding")
        if self.wait_for_quit(how) and how != "ctrl+q":
            self.quit_checks[self.checked("feeding", how)] += 1

    def a_next_and_quit_while_feeding(self, windows):
        """Start until Feeding, then Next Song (a player script and a new Up Next) and Quit a
        few milliseconds after it, in one burst of keys; then a fresh start."""
        wid, geo = self.main_window_and_geometry(windows)
        if not geo:
            return
        gap = self.rng.choice([1, 5, 12, 30])
        self.act(f"main: click Start until Feeding, then {NEXT_SONG_KEY} and ctrl+q {gap} ms later")
        self.start_feeding(wid, geo)
        self.activate(wid)
        self.x("xdotool", "key", "--clearmodifiers", "--delay", str(gap), NEXT_SONG_KEY, "ctrl+q")
        self.wait_for_quit()

    def start_feeding(self, wid, geo):
        """Clicks Start until the pill shows Feeding (a few tries); returns the state seen."""
        self.activate(wid)
        state = None
        for attempt in range(4):
            pill = self.start_pill(geo)
            if not pill:
                self.note("start pill: not seen on screen")
                break
            state = pill[2]
            if state == "feeding":
                break
            welcome = self.welcome_button(geo)
            if welcome:
                self.note("start pill: a Welcome sheet is over the window; Get Started")
                self.click(*welcome)
                self.pause(1.0)
            self.click(pill[0], pill[1])
            for _ in range(int(12 * self.args.slow)):
                self.pause(0.5)
                pill = self.start_pill(geo)
                state = pill[2] if pill else None
                if state != "start":
                    break
        self.note(f"start pill: {state or 'not seen'}")
        if state == "feeding":
            self.feeding_reached += 1
            if self.feeding_reached <= 2:
                self.screenshot(f"feeding-{self.action_count}.png")
        return state

    def guru_layout_selected(self, wid):
        """Which of Guru's layout pills is selected ("list" or "grid"), from the colour of the
        two pills at the window's top right; None when neither reads as selected."""
        geo = self.geometry(wid)
        if not geo:
            return None
        x, y, w, h = geo
        # The pointer away from the pills, whose circles (22 px) are read beside their icons.
        self.x("xdotool", "mousemove", "--sync", str(x + 10), str(y + h // 2))
        self.pause(0.3)
        saturation = {}
        for name, offset in (("list", 70), ("grid", 43)):
            colour = self.pixel(x + w - offset - 8, y + 76 + 4)
            saturation[name] = (max(colour) - min(colour)) if colour else 0
        best = max(saturation, key=saturation.get)
        # The window's backdrop takes the seed's colour, so the unselected pill can be
        # coloured too: the selected one is the far brighter colour of the two.
        return best if saturation[best] > 60 and saturation[best] - min(saturation.values()) > 50 else None

    def open_guru(self, windows, why):
        """The Guru Discover window, opened with Ctrl+G when it is not open (a Welcome sheet
        closed and Start pressed first where they keep it from opening); None when it does
        not open."""
        guru = [w for w in windows if w[1] == "guruDiscover"]
        if guru:
            return guru
        main = [w for w in windows if w[1] == "main"]
        if not main:
            return None
        self.act(f"main: {why}")
        self.activate(main[0][0])
        geo = self.geometry(main[0][0])
        welcome = self.welcome_button(geo) if geo else None
        if welcome:
            # The Welcome sheet keeps the keys from the window under it.
            self.note("a Welcome sheet is over the main window; Get Started")
            self.click(*welcome)
            self.pause(1.0)
        for tries in range(2):
            self.key("ctrl+g")
            for _ in range(int(10 * self.args.slow)):
                self.pause(0.5)
                guru = [w for w in self.list_windows() if w[1] == "guruDiscover"]
                if guru:
                    break
            pill = self.start_pill(geo) if geo and not guru and tries == 0 else None
            if not pill or pill[2] != "start":
                break
            # Guru starts from the playing song: with nothing playing, Start first.
            self.note("Guru did not open with nothing playing; Start")
            self.click(pill[0], pill[1])
            self.pause(3.0)
            self.activate(main[0][0])
        if not guru:
            self.note("Guru did not open")
            return None
        return guru

    def a_guru_layout(self, windows):
        """Guru's results shown as a list and as a grid in quick turns (the two layout pills
        at the window's top right, 70 and 43 px in from its right edge, 76 px down), while
        cards are still being made. Opens Guru (Ctrl+G) and asks for results (Discover)
        when there are none yet."""
        guru = self.open_guru(windows, "ctrl+g for Guru's list and grid")
        if not guru:
            return
        wid = guru[0][0]
        geo = self.geometry(wid)
        if not geo:
            return
        x, y, w, _h = geo
        turns = self.rng.randint(2, 6)
        discover = self.rng.random() < 0.6
        self.act(f"guruDiscover: {'Discover, then ' if discover else ''}list and grid, {turns} turns")
        self.activate(wid)
        if discover:
            # Discover, under the seed's title at the window's left.
            self.click(x + 247, y + 182)
            self.pause(self.rng.choice([0.3, 1.5, 4.0]))
        before = self.guru_layout_selected(wid)
        for turn in range(turns):
            self.click(x + w - (70 if turn % 2 == 0 else 43), y + 76)
            time.sleep(self.rng.choice([0.05, 0.15, 0.4]))
        self.pause(0.6)
        after = self.guru_layout_selected(wid)
        expected = "list" if (turns - 1) % 2 == 0 else "grid"
        if after == expected:
            self.guru_layout_switched += 1
            if self.guru_layout_switched <= 2:
                self.screenshot(f"guru-layout-{self.action_count}.png")
        elif after is None:
            # The pills were not where they are looked for (another layout, a window over
            # them): a picture tells which.
            self.guru_layout_unread += 1
            if self.guru_layout_unread <= 3:
                self.screenshot(f"guru-layout-unread-{self.action_count}.png")
        self.note(f"guru layout: {before} before, {after} after (expected {expected})")

    # ----- quits while work is under way, and what the next start finds ---------------
    # After each of these quits the player's library file (the Music stand-in saves it as
    # it ends with the app) shows whether the work reached the player; what did not must be
    # told by the next start. A loss that is not told is a finding of the run.
    def library(self):
        path = self.out / "demo/data/Tavorin/MusicStandIn/library.json"
        try:
            return json.loads(path.read_text())
        except (OSError, ValueError):
            return None

    def preference(self, key):
        """A key of the app's preferences file as written now (None when absent)."""
        path = self.out / "demo/config/velstrad/Tavorin.conf"
        try:
            for line in path.read_text(errors="replace").splitlines():
                if line.split("=", 1)[0].strip() == key:
                    return line.split("=", 1)[1]
        except OSError:
            pass
        return None

    def lost(self, what, detail):
        self.lost_untold.append({"what": what, "detail": detail, "launch": self.launches, "action": self.action_count})
        self.note(f"LOST UNTOLD: {what}: {detail}")

    def check_after_next_start(self, check):
        """Runs `check` once the next start has had time to tell what the last quit left."""
        self.after_next_start = check

    def next_start_said(self, text, seconds=60):
        """Whether the app of this launch wrote `text` on standard error within the time."""
        deadline = time.monotonic() + seconds * self.args.slow
        while time.monotonic() < deadline:
            try:
                if text in self.app_log.read_text(errors="replace"):
                    return True
            except OSError:
                pass
            if self.app and self.app.poll() is not None:
                break
            time.sleep(0.5)
        return False

    def guru_cards(self, guru):
        """Guru as a grid of cards (the grid pill, 43 px in from the right edge, 76 down),
        with results asked for (Discover, under the seed's title); the window's geometry."""
        geo = self.geometry(guru[0][0])
        if not geo:
            return None
        x, y, w, _h = geo
        self.activate(guru[0][0])
        self.click(x + w - 43, y + 76)
        self.pause(0.5)
        self.click(x + 247, y + 182)
        self.pause(5.0)
        return geo

    @staticmethod
    def preview_quit_verdict(before, during, after):
        """What a quit during a Guru preview left in Music, from Music's saved state before
        the preview, during it and after the quit: "not judged", "playing" or "lost"."""
        # Music paused by the preview (or still playing under it) plays after the quit. Music
        # that was not playing before the preview (paused by a click of the run, or found
        # paused at the start) was not paused by it, and the quit rightly leaves it so.
        if before != "playing" or during not in ("paused", "playing"):
            return "not judged"
        return "playing" if after == "playing" else "lost"

    def a_quit_during_guru_preview(self, windows, how="ctrl+q"):
        """Start until Feeding, a Guru preview (the first card's cover, its button shown on
        hover), and Quit while it plays. Music paused for the preview must be playing after
        the quit, as closing the window leaves it."""
        wid, geo = self.main_window_and_geometry(windows)
        if not geo:
            return
        delay = self.rng.choice([0.3, 1.0, 3.0])
        self.act(f"main: Start until Feeding, a Guru preview, then {how} {int(delay * 1000)} ms later")
        feeding = self.start_feeding(wid, geo) == "feeding"
        guru = self.open_guru(self.list_windows(), "ctrl+g for a preview")
        ggeo = self.guru_cards(guru) if guru else None
        if not ggeo:
            return
        x, y, _w, _h = ggeo
        # Music's state before the preview, as the stand-in saved it (within about a second of
        # a change, and the start and Guru's results took longer).
        music_before = (self.library() or {}).get("player", {}).get("state")
        playing = False
        for _ in range(3):
            self.x("xdotool", "mousemove", "--sync", str(x + 119), str(y + 313))
            self.pause(0.7)
            self.x("xdotool", "click", "1")
            self.pause(1.5)
            # With the pointer away the button stays only while the preview plays: its
            # white stop square in the cover's middle.
            self.x("xdotool", "mousemove", "--sync", str(x + 119), str(y + 520))
            self.pause(0.7)
            colour = self.pixel(x + 119, y + 313)
            playing = bool(colour) and min(colour) > 230
            if playing:
                break
        # What Music's player did is read from Music: its state as the stand-in saved it
        # (within about a second of a change) once the preview plays.
        state_before = (self.library() or {}).get("player", {}).get("state")
        self.note(f"guru preview: {'playing' if playing else 'not seen playing'}; Music was "
                  f"{'Feeding' if feeding else 'not seen Feeding'}, saved as {music_before!r} before the preview "
                  f"and {state_before!r} during it")
        if self.quit_checks["preview"] < 2:
            self.screenshot(f"guru-preview-{self.action_count}.png")
        time.sleep(delay)
        try:
            offset = self.app_log.stat().st_size
        except OSError:
            offset = 0
        self.quit_by(how, "preview")
        if not self.wait_for_quit(how):
            self.note("guru preview: the app did not end by its quit; not checked")
            return
        if not (feeding and playing):
            return
        state = (self.library() or {}).get("player", {}).get("state")
        verdict = self.preview_quit_verdict(music_before, state_before, state)
        if verdict == "not judged":
            self.note(f"guru preview: not judged; Music saved as {state!r} after the quit")
            return
        self.quit_checks[self.checked("preview", how)] += 1
        self.note(f"guru preview: Music saved as {state!r} after the quit")
        if verdict == "lost":
            with open(self.app_log, "rb") as f:
                f.seek(offset)
                unanswered = b"has not answered its resume" in f.read()
            self.lost(f"Music left paused by a quit ({how}) during a Guru preview", f"the player's saved state is {state!r}"
                      + ("; the app quit before the player answered its resume" if unanswered else ""))

    def a_quit_during_guru_save(self, windows):
        """Guru's Save as Playlist (footer, 380 px in from the right edge, 33 up) under a
        name of the run's own, the Music setting warning confirmed with Return, and Quit
        about a second after the save starts. The playlist is in Music after the quit, or
        the next start tells that it was not saved."""
        guru = self.open_guru(windows, "ctrl+g for Save as Playlist")
        ggeo = self.guru_cards(guru) if guru else None
        if not ggeo:
            return
        x, y, w, h = ggeo
        name = f"Soak {self.args.seed}-{self.action_count + 1}"
        delay = self.rng.choice([0.6, 1.0, 1.5])
        self.act(f"guruDiscover: Save as Playlist {name!r}, then ctrl+q {int(delay * 1000)} ms after the save starts")
        self.click(x + w - 380, y + h - 33)
        self.pause(1.5)
        self.key("ctrl+a")
        self.x("xdotool", "type", "--delay", "15", "--", name, timeout=30)
        self.key("Return")
        self.pause(1.0)
        if self.quit_checks["save"] < 2:
            self.screenshot(f"guru-save-warning-{self.action_count}.png")
        self.key("Return")  # the warning's Save, when it is there
        time.sleep(delay)
        if self.quit_checks["save"] < 2:
            self.screenshot(f"guru-save-{self.action_count}.png")
        self.key("ctrl+q")
        if not self.wait_for_quit():
            self.note(f"guru save: {name!r}: the app did not end by its quit; not checked")
            return
        log = self.app_log.read_text(errors="replace") if self.app_log and self.app_log.exists() else ""
        library = self.library() or {}
        made = any(p.get("name") == name for p in library.get("playlists", []))
        cut_short = f'playlist "{name}" is being saved' in log
        if not made and not cut_short:
            self.note(f"guru save: {name!r} neither made nor under way at the quit (the save did not start)")
            return
        self.quit_checks["save"] += 1
        self.note(f"guru save: {name!r} {'is in Music' if made else 'was cut short by the quit'}")
        if made:
            return

        def told():
            if not self.next_start_said(f"\u201C{name}\u201D"):
                self.lost("a Guru playlist save cut short by the quit", f"{name!r} is not in Music and the next start "
                          "did not tell it")
        self.check_after_next_start(told)

    # A vibe pill of the shown song in the main window (its first row, at the main
    # window's full width): its name and centre. Only where the click goes: what it did is
    # read from the app's own record of the click, not from the screen.
    VIBE_PILLS = [("Aggressive", 500, 302), ("Energetic", 603, 302), ("Dark", 784, 302), ("Easygoing", 863, 302),
                  ("Chill", 1147, 302), ("Dreamy", 586, 340), ("Danceable", 768, 340)]
    # The app's line for each pill click (its tags category at debug level, which the run
    # turns on): the compact name, the song's persistent ID and the mark now held ("+" has,
    # "~" is not, "" none).
    PILL_CLICK = re.compile(r'com\.velstrad\.Tavorin\.Tags: Pill (.+) of song (\S+) marked "([+~]?)"$')

    @staticmethod
    def tag_marks(comment):
        """The marks of a song's tag block ("[tags: +Pop; ~Synthpop;]") by name."""
        block = re.search(r"\[tags:([^\]]*)\]", comment or "")
        marks = {}
        for entry in (block.group(1).split(";") if block else []):
            entry = entry.strip()
            if entry[:1] in ("+", "~"):
                marks[entry[1:].strip().casefold()] = entry[0]
        return marks

    def comments_in_music(self):
        """Every song's Comments by persistent ID as the Music stand-in last saved them."""
        return {t.get("persistentID"): t.get("comment") or "" for t in (self.library() or {}).get("tracks", [])}

    def pill_clicks_since(self, offset):
        """The pill clicks the app recorded on its standard error past `offset` (bytes):
        [(name, song ID, mark)] in order."""
        try:
            with open(self.app_log, "rb") as f:
                f.seek(offset)
                text = f.read().decode(errors="replace")
        except OSError:
            return []
        return [m.groups() for m in map(self.PILL_CLICK.search, text.splitlines()) if m]

    @classmethod
    def tag_verdicts(cls, clicks, before, after, noted):
        """What became of each pill the app marked before a quit: the last mark of each
        pill and song, that song's mark in Music (Comments by persistent ID) before the click
        and after the quit, and the verdict: "in Music" when Music holds the mark, else
        "noted" when the quit noted tags as not saved, else "lost" (or "song not in Music")."""
        final = {}
        for clicked_name, song_id, mark in clicks:
            final[(clicked_name, song_id)] = mark
        records = []
        for (clicked_name, song_id), mark in final.items():
            held_before = cls.tag_marks(before.get(song_id)).get(clicked_name.casefold(), "")
            held = cls.tag_marks(after.get(song_id)).get(clicked_name.casefold(), "")
            verdict = ("in Music" if song_id in after and held == mark else
                       "song not in Music" if song_id not in after else "noted" if noted else "lost")
            records.append({"marked": [clicked_name, song_id, mark], "music_before": held_before,
                            "music_after": held, "verdict": verdict})
        return records

    def a_quit_during_tag_write(self, windows, how="ctrl+q"):
        """A vibe pill of the shown song clicked in the main window, and Quit 0.3 to 1 s later,
        while the tag write still waits (1.5 s after the last click). Which pill the click
        marked, on which song and how, is read from the app's own line for the click; that
        song's Comments in Music, by its persistent ID, must hold the mark after the quit,
        or the quit noted the tags as not saved and the next start tells it. A click the app
        recorded no mark for (it fell beside the pills) has nothing to check."""
        wid, geo = self.main_window_and_geometry(windows)
        if not geo or geo[2] < 1240:
            return
        x, y, _w, _h = geo
        name, px, py = self.rng.choice(self.VIBE_PILLS)
        delay = self.rng.uniform(0.3, 1.0)
        self.act(f"main: click the {name} pill, then {how} {int(delay * 1000)} ms later")
        # A song plays (Start until Feeding, a Welcome sheet closed on the way): the pills
        # act on the song shown, which may be one picked in Up Next.
        if self.start_feeding(wid, geo) != "feeding":
            return
        self.activate(wid)
        self.x("xdotool", "mousemove", "--sync", str(x + px), str(y + py))
        self.pause(0.4)
        # The stand-in saves a change within about a second: Comments from before the click.
        before = self.comments_in_music()
        try:
            offset = self.app_log.stat().st_size
        except OSError:
            offset = 0
        clicked = time.monotonic()
        self.x("xdotool", "click", "1")
        time.sleep(max(0.0, delay - (time.monotonic() - clicked)))
        self.quit_by(how, "tag")
        if not self.wait_for_quit(how):
            # The app did not end by its own quit: the run reported that, and what the quit
            # would have saved is not this check's to judge.
            self.note(f"tag pill {name}: the app did not end by its quit; not checked")
            return
        clicks = self.pill_clicks_since(offset)
        after = self.comments_in_music()
        changed = sorted(pid for pid in after if after[pid] != before.get(pid, after[pid]))
        if not clicks and changed:
            # Music changed with no click recorded: the app's line is not there to read (a
            # build without it), so nothing is judged, and the count says so.
            self.quit_checks[self.checked("tag_unread", how)] += 1
            self.note(f"tag pill {name}: songs changed in Music ({changed}) but the app recorded no pill click; "
                      "not judged")
            return
        if not clicks:
            # The truth beside it: no song's Comments changed in Music either.
            self.quit_checks[self.checked("tag_no_mark", how)] += 1
            self.tag_quits.append({"action": self.action_count, "pill": name, "marked": None, "quit": how,
                                   "changed_in_music": changed, "verdict": "no mark"})
            self.note(f"tag pill {name}: the app recorded no pill marked by the click (songs changed in Music: "
                      f"{changed or 'none'}); nothing to check")
            return
        library = {t.get("persistentID"): t for t in (self.library() or {}).get("tracks", [])}
        told_next = []
        for record in self.tag_verdicts(clicks, before, after, bool(self.preference("tagsUnsavedAtQuit"))):
            self.quit_checks[self.checked("tag", how)] += 1
            clicked_name, song_id, mark = record["marked"]
            record.update(action=self.action_count, pill=name, changed_in_music=changed, quit=how)
            self.tag_quits.append(record)
            title = (library.get(song_id) or {}).get("name", song_id)
            what = f"{clicked_name} marked {mark or 'none'!r} on {title!r} ({song_id})"
            held_before, held = record["music_before"] or "none", record["music_after"] or "none"
            if record["verdict"] == "in Music":
                self.note(f"tag pill {name}: {what}; in Music: {held_before!r} before, {held!r} after")
            elif record["verdict"] == "song not in Music":
                self.lost(f"a tag clicked before the quit ({how})", f"{what}: the song is not in Music's library file")
            elif record["verdict"] == "lost":
                self.lost(f"a tag clicked before the quit ({how})", f"{what}: Music holds {held!r} (before the click "
                          f"{held_before!r}), and the quit noted nothing for the next start")
            else:
                self.note(f"tag pill {name}: {what}; not in Music, noted for the next start")
                told_next.append(what)
        if not told_next:
            return

        def told():
            # The next start takes the note up to tell it.
            deadline = time.monotonic() + 60 * self.args.slow
            while self.preference("tagsUnsavedAtQuit") and time.monotonic() < deadline:
                time.sleep(0.5)
            if self.preference("tagsUnsavedAtQuit"):
                for what in told_next:
                    self.lost(f"a tag clicked before the quit ({how})", f"{what}: noted, but the next start did not take "
                              "the note up")
        self.check_after_next_start(told)

    # The signals each signal quit sends, one right after the other: a service manager's
    # stop, or a logout's pair (SIGTERM and at once SIGHUP, as a session unit with
    # SendSIGHUP=yes sends them).
    SIGNAL_QUITS = {"SIGTERM": (signal.SIGTERM,), "SIGTERM+SIGHUP": (signal.SIGTERM, signal.SIGHUP)}

    def quit_by(self, how, situation):
        """Quits as `how` says: Ctrl+Q in the window that has the keys, or the signals of
        SIGNAL_QUITS to the app's process (as a logout or a service manager stops it)."""
        if how == "ctrl+q":
            self.did("main: key ctrl+q")
            self.key("ctrl+q")
            return
        pids = self.x("pgrep", "-s", str(self.app.pid), "-x", "tavorin").split()
        if not pids:
            self.note(f"{how}: no tavorin process in the app's session")
            return
        for signo in self.SIGNAL_QUITS[how]:
            os.kill(int(pids[0]), signo)
        self.signal_quits[self.checked(situation, how)] += 1
        self.note(f"sent {how} to tavorin ({pids[0]})")

    @staticmethod
    def checked(kind, how):
        """The name a quit's check is counted under: quits by a signal apart from Ctrl+Q's,
        and a logout's pair apart from SIGTERM alone."""
        return kind if how == "ctrl+q" else f"{kind} by {how}"

    def a_signal_quit(self, windows):
        """A quit by SIGTERM instead of Ctrl+Q, now and then by a logout's SIGTERM and SIGHUP
        in one breath, in one of the situations the quits are checked in (a few seconds into
        Feeding, 0.3 to 1 s after a tag click, during a Guru preview), with the same checks."""
        situation = self.rng.choice(["feeding", "tag", "preview"])
        how = self.rng.choices(list(self.SIGNAL_QUITS), [2, 1])[0]
        action = {"feeding": self.a_quit_while_feeding, "tag": self.a_quit_during_tag_write,
                  "preview": self.a_quit_during_guru_preview}[situation]
        action(windows, how=how)

    def wait_for_quit(self, how="ctrl+q"):
        """Waits for the app to end after its quit (Ctrl+Q or a signal); one that does not is
        examined and started again. True when the app ended by its own quit (status 0), its
        Music stand-in ended and saved with it; a check of what the quit left reads Music only
        then."""
        try:
            self.app.wait(60 * self.args.slow)
        except subprocess.TimeoutExpired:
            self.quit_unfinished(how)
            self.note("stopped and started again")
            self.stop_app()
            self.read_stderr()
            self.app = None
            return False
        self.check_exit(expected=True)
        return self.app.returncode == 0 and self.music_saved()

    def music_saved(self):
        """Waits until no process of the app's session is left: the Music stand-in, stopped
        as the app ends, writes its library file as it goes. False when it did not end."""
        waited = time.monotonic()
        deadline = waited + 30 * self.args.slow
        left = []
        while time.monotonic() < deadline:
            still = self.x("pgrep", "-l", "-s", str(self.app.pid)).split("\n")
            still = [line.split(None, 1)[-1] for line in still if line.strip()]
            if not still:
                if left:
                    self.note(f"waited {time.monotonic() - waited:.1f} s for the app's session to end "
                              f"({', '.join(sorted(set(left)))} still there)")
                return True
            left = still if not left else left
            time.sleep(0.2)
        self.note("the Music stand-in did not end within 30 s of the app")
        return False

    @staticmethod
    def gui_thread_stuck(backtrace):
        """Whether the GUI thread (gdb's thread 1) was anywhere but waiting for events."""
        if not backtrace.exists():
            return False
        text = backtrace.read_text(errors="replace")
        start = text.find("\nThread 1 ")
        if start < 0:
            return False
        frames = [line for line in text[start:].splitlines()[1:6] if line.startswith("#")]
        return bool(frames) and not any("poll" in f or "processEvents" in f for f in frames[:4])

    def quit_unfinished(self, how="ctrl+q"):
        """The app still runs a minute after Ctrl+Q (or a signal): with its windows on screen
        it did not take the quit; with its windows gone it hangs on the way out, which counts
        as a crash, with the backtrace of every thread."""
        windows = [f"{w[1]} {w[4]}x{w[5]}+{w[2]}+{w[3]}" for w in self.list_windows()]
        # Every thread's backtrace either way: a window left on screen by a GUI thread that
        # hangs shows as a quit not taken, with a blank picture.
        backtrace = self.run_dir / f"backtrace-{self.action_count}.txt"
        pid = self.x("pgrep", "-s", str(self.app.pid), "-x", "tavorin").split()
        if pid and shutil.which("gdb"):
            bt = subprocess.run(["gdb", "-batch", "-p", pid[0], "-ex", "thread apply all bt 30"],
                                capture_output=True, text=True, timeout=600)
            backtrace.write_text(bt.stdout + bt.stderr)
        if windows and not self.gui_thread_stuck(backtrace):
            self.quit_missed += 1
            self.note(f"the app did not take {how}: its windows {windows} stayed for a minute")
            self.screenshot(f"quit-not-taken-{self.action_count}.png")
            return
        if windows:
            self.screenshot(f"hang-{self.action_count}.png")
        crash = {"launch": self.launches, "exit": "hung" if windows else "hung on quit", "action": self.action_count,
                 "seed": self.args.seed, "last_actions": list(self.actions)}
        if backtrace.exists():
            crash["backtrace"] = str(backtrace)
        self.crashes.append(crash)
        self.note(f"CRASH: the app hung on quit after action {self.action_count}; seed {self.args.seed}")
        for line in self.actions:
            self.note(f"    {line}")

    # ----- named controls (the accessibility tree) ----------------------------------------
    TITLES = {kind: title for title, kind in WINDOW_KINDS.items()}

    def did(self, name):
        """Counts one action under its name for the summary's table."""
        self.done[name] += 1
        self.did_at.setdefault(self.action_count, []).append(name)
        self.did_at.pop(self.action_count - 4, None)

    def cause(self, since=None):
        """The one named action run as the current action (and none since the action count
        `since`), which what changed on screen now is put down to; None when there were
        more, or none (a click at random, a run of keys)."""
        if since is not None and since != self.action_count - 1:
            return None
        names = self.did_at.get(self.action_count, [])
        return names[0] if len(names) == 1 else None

    def window_nodes(self, target):
        """The nodes on screen in one of the app's windows (see a11y.Reader.nodes), those
        whose middle lies in the window; [] when the tree cannot be read."""
        root = self.a11y_root()
        if root is None:
            return []
        frame = self.reader.windows(root).get(self.TITLES.get(target[1]))
        geo = self.geometry(target[0])
        if frame is None or not geo:
            return []
        x, y, w, h = geo
        inside = []
        for node in self.reader.nodes(frame):
            cx, cy = node.centre
            if x <= cx < x + w and y <= cy < y + h:
                inside.append(node)
        # A menu's separator is a menu item without a name: nothing to choose.
        inside = [n for n in inside if n.name or not n.role.endswith("menu item")]
        for node in inside:
            if node.actionable:
                name = self.action_name(target[1], node.role, node.name)
                self.offered.add(name)
                if not node.name:
                    # Its size tells which one it is; the place where it was first seen helps.
                    where = f"{name}, {node.w}x{node.h}"
                    self.unnamed[where] += 1
                    self.unnamed_at.setdefault(where, f"{node.x - x},{node.y - y}")
        self.read_on_top(target[1], [n for n in self.top_layer(inside) if n.actionable])
        return inside

    def read_on_top(self, kind, controls):
        """What a read of a window found on top: counts each control on offer, names the
        sheet or menu they are in, and learns the way to those that came on offer since the
        last read of the window, when one named action ran in between."""
        by_name = {}
        for n in controls:
            name = self.action_name(kind, n.role, n.name)
            if name not in by_name or self.pressed[self.spot(kind, n)] < self.pressed[self.spot(kind, by_name[name])]:
                by_name[name] = n
        names = set(by_name)
        self.offered_count.update(names)
        if controls and controls[0].layer >= 0:
            first = next((n.name for n in controls if n.name), "")
            place = f"{kind} › {controls[0].layer_role}" + (f" of “{' '.join(first.split())[:40]}”"
                                                                if first else "")
            for name in names:
                self.reach.places.setdefault(name, place)
        before = self.last_read.get(kind)
        if before:
            self.reach.learn(before[1], names, self.cause(since=before[0]))
        self.last_read[kind] = (self.action_count, names, by_name)

    def spot(self, kind, control):
        """A control by its window, name and place (see pressed)."""
        return kind, control.role, control.name, control.x // 8, control.y // 8

    @staticmethod
    def top_layer(nodes):
        """The nodes a person can reach: those of the top sheet or menu when one is open,
        else the window's own."""
        top = max((n.layer for n in nodes), default=-1)
        return [n for n in nodes if n.layer == top]

    ROLE_WORDS = {"push button": "button", "toggle button": "button", "menu item": "menu item",
                  "check menu item": "menu item", "radio menu item": "menu item", "page tab": "tab",
                  "text": "field", "entry": "field", "password text": "field", "spin button": "field",
                  "list item": "row", "table row": "row", "table cell": "row"}

    @classmethod
    def action_name(cls, kind, role, name):
        """The name an action on a control is counted under: the window, the kind of control
        and its name, with the counts some names carry ("Include no year (100)", "+13",
        "13 MORE") made N so that one control keeps one name; a row by its list alone."""
        word = cls.ROLE_WORDS.get(role, role)
        if word == "row":
            return f"{kind}: row"
        name = " ".join(name.split())
        name = re.sub(r"\(\d[\d,.]*\)", "(N)", name)
        name = re.sub(r"^\+\d+$", "+N", name)
        name = re.sub(r"^\d+ MORE$", "N MORE", name)
        if len(name) > 60:
            name = name[:59].rstrip() + "…"
        return f"{kind}: {word} \u201C{name}\u201D" if name else f"{kind}: {word} without a name"

    def pick_control(self, kind, controls):
        """A control to act on, the ones acted on least the likeliest."""
        weights = [1.0 / (1 + self.done[self.action_name(kind, c.role, c.name)]) ** 2 for c in controls]
        return self.rng.choices(controls, weights)[0]

    def press(self, target, control, what=None):
        """Acts on a control as a person would: a click in its middle; a field also gets
        text typed and Return, Tab or Escape; a slider is clicked at a random place."""
        kind = target[1]
        name = self.action_name(kind, control.role, control.name)
        x, y = control.centre
        if control.role == "slider":
            x = control.x + self.rng.randrange(2, max(3, control.w - 2))
        typed = None
        if self.ROLE_WORDS.get(control.role) == "field":
            typed = (self.rng.choice(TEXTS), self.rng.choice(["Return", "Tab", "Escape"]))
        self.act(f"{what or name}" + (f", type {typed[0]!r}, {typed[1]}" if typed else ""))
        self.did(name)
        self.pressed[self.spot(kind, control)] += 1
        self.activate(target[0])
        self.click(x, y)
        if typed:
            self.pause(0.3)
            self.key("ctrl+a")
            self.x("xdotool", "type", "--delay", "15", "--", typed[0], timeout=30)
            self.key(typed[1])
        self.pause(0.8)

    def a_control(self, windows):
        """A named control of a window (a button, menu item, check box, tab, field …), read
        from the accessibility tree: of the sheet or menu on top when one is open."""
        target = self.pick_window(windows, prefer_main=0.3)
        nodes = self.top_layer(self.window_nodes(target))
        controls = [n for n in nodes if n.actionable]
        if controls:
            self.press(target, self.pick_control(target[1], controls))

    def open_layer(self, target, before):
        """The nodes of a menu or sheet that opened over the window since `before` (the
        window's nodes then), or []."""
        for _ in range(3):
            self.pause(0.4)
            nodes = self.window_nodes(target)
            top = max((n.layer for n in nodes), default=-1)
            if top > max((n.layer for n in before), default=-1):
                return [n for n in nodes if n.layer == top]
        return []

    def a_app_menu(self, windows):
        """The app's menus behind the header's menu button, by pointer: one of the menus and
        in it an item, the items run least the likeliest."""
        main = [w for w in windows if w[1] == "main"]
        if not main:
            return
        target = main[0]
        nodes = self.window_nodes(target)
        button = [n for n in self.top_layer(nodes) if n.actionable and n.name.startswith("Menus")]
        if not button:
            return
        self.press(target, button[0])
        menus = [n for n in self.open_layer(target, nodes) if n.actionable]
        if not menus:
            return
        menu = self.rng.choice(menus)
        self.press(target, menu)
        items = [n for n in self.top_layer(self.window_nodes(target)) if n.actionable and n.layer > menu.layer]
        if items:
            self.press(target, self.pick_control("main", items))
        else:
            self.key("Escape", "Escape")

    def a_context_menu(self, windows, how=None):
        """A row's or pill's menu: a right click on a name shown in a list (a song, a tag, a
        genre …), or a click on it and the Menu key or Shift+F10, and one of the menu's items,
        the ones run least the likeliest. A name with no menu is counted as such."""
        target = self.pick_window(windows, prefer_main=0.6)
        nodes = self.window_nodes(target)
        shown = [n for n in self.top_layer(nodes) if n.name and n.role in ("label", "push button", "list item",
                                                                          "table cell", "table row")]
        if not shown:
            return
        spot = self.rng.choice(shown)
        how = how or self.rng.choices(["right click", "Menu", "shift+F10"], [4, 1, 1])[0]
        self.act(f"{target[1]}: {how} on {spot.role} {spot.name[:40]!r}")
        self.activate(target[0])
        if how == "right click":
            self.click(*spot.centre, button=3)
        else:
            self.click(*spot.centre)
            self.pause(0.3)
            self.key("Menu" if how == "Menu" else "shift+F10")
        items = [n for n in self.open_layer(target, nodes) if n.actionable and n.role.endswith("menu item")]
        if not items:
            self.did(f"{target[1]}: {how} on a name, no menu")
            return
        self.did(f"{target[1]}: menu opened by {how}")
        self.press(target, self.pick_control(target[1], items))

    SHARE_ITEMS = {"copy": "Copy Song and Link", "mail": "Send by E-mail"}

    def share_place(self, target, button):
        """Which share button: the main window's column (its left part) or This song panel,
        or the window's own (the mini player's, Guru's)."""
        if target[1] != "main":
            return target[1]
        geo = self.geometry(target[0])
        return "column" if geo and button.centre[0] - geo[0] < geo[2] * 0.3 else "This song"

    def a_share(self, windows):
        """Shares the song shown: a Share button (the column's, This song's, the mini
        player's) and Copy Song and Link, or every sixth time Send by E-mail…, which the
        desktop's opener hands to the run's handler (opened.log). Starts the music first
        when no song is there to share."""
        order = [w for w in windows if w[1] == "main"] + [w for w in windows if w[1] != "main"]
        found = []
        for target in order:
            nodes = self.window_nodes(target)
            buttons = [n for n in self.top_layer(nodes) if n.actionable and n.name == "Share"]
            if buttons:
                found.append((target, nodes, buttons))
        if not found:
            main = [w for w in windows if w[1] == "main"]
            if main:
                wid, geo = self.main_window_and_geometry(windows)
                if geo:
                    self.note("share: no Share button on screen; Start first")
                    self.start_feeding(wid, geo)
            return
        target, nodes, buttons = self.rng.choice(found)
        button = self.rng.choice(buttons)
        place = self.share_place(target, button)
        how = "mail" if self.shares % 6 == 5 else "copy"
        self.press(target, button, f"{target[1]}: Share ({place})")
        items = [n for n in self.open_layer(target, nodes) if n.actionable and n.name.startswith(self.SHARE_ITEMS[how])]
        if not items:
            self.note(f"share: no \u201C{self.SHARE_ITEMS[how]}\u201D in the menu the Share button opened")
            self.key("Escape")
            return
        seen = len(self.opened_since(0))
        self.press(target, items[0], f"{target[1]}: Share ({place}) \u203A {items[0].name}")
        self.shares += 1
        self.did(f"{target[1]}: share by {how}" + (f" ({place})" if place != target[1] else ""))
        if how == "mail":
            for _ in range(int(20 * self.args.slow)):
                opened = [a for a in self.opened_since(seen) if a.startswith("mailto:")]
                if opened:
                    self.did(f"{target[1]}: share by mail, the mail handed to the desktop")
                    self.note(f"share: the desktop was handed {opened[0][:80]}")
                    break
                self.pause(0.25)
            else:
                self.note("share: no mail reached the desktop's handler")


    def on_offer(self, windows):
        """Every action that can run now, by name: {name: (how, window, what)}: the controls
        on top in each window ("control", the control), its keys ("key", the key), a name's
        menu there ("context", how it is opened) and, with a Share button on top, sharing
        ("share")."""
        offer = {}
        for target in windows:
            kind = target[1]
            read = self.last_read.get(kind)
            if not read:
                self.window_nodes(target)
                read = self.last_read.get(kind, (0, set(), {}))
            for name, c in read[2].items():
                offer.setdefault(name, ("control", target, c))
            # Quitting is left to the quits of their own (a start again costs the most).
            keys = WINDOW_KEYS + (MAIN_SHORTCUTS + OPEN_SHORTCUTS if kind == "main" else [])
            for k in keys:
                if not (kind == "main" and k == "ctrl+w"):
                    offer.setdefault(f"{kind}: key {k}", ("key", target, k))
            for how in CONTEXT_HOWS:
                offer.setdefault(f"{kind}: menu opened by {how}", ("context", target, how))
                offer.setdefault(f"{kind}: {how} on a name, no menu", ("context", target, how))
            if any(c.name == "Share" for c in read[2].values()):
                for name in self.known():
                    if name.startswith(f"{kind}: share by "):
                        offer.setdefault(name, ("share", target, None))
        return offer

    def known(self):
        """Every action the run knows: the inventory's, those on offer in this run and those run."""
        return self.inventory | self.offered | {name for name, count in self.done.items() if count}

    def a_reach(self, windows):
        """An action not yet run (see Reach): run when on offer, else the first step of the
        known way to it (a window opened, a tab, a menu or a sheet's button). False when no
        action not yet run is within reach, and another kind of action runs instead."""
        self.reach.clock = self.action_count
        open_kinds = {w[1] for w in windows}
        for _ in range(3):
            # The choice goes by the last read of each window; a control chosen from a read
            # older than the last action is looked for again, and the choice made anew when
            # it is gone.
            offer = self.on_offer(windows)
            over = {name for kind in open_kinds for name, c in self.last_read.get(kind, (0, set(), {}))[2].items()
                    if c.layer >= 0}
            way = self.reach.pick(self.rng, self.known(), self.done, offer, open_kinds, over, set(self.kinds_opened),
                                  self.inventory)
            if not way:
                return False
            step, goal = way[-1][0], way[0][0]
            how, target, what = offer[step]
            if how != "control" or self.last_read[target[1]][0] == self.action_count:
                break
            self.window_nodes(target)
            what = self.last_read.get(target[1], (0, set(), {}))[2].get(step)
            if what:
                break
        else:
            return False
        if step != goal:
            self.note(f"reach: {step}, on the way to {goal}")
        if how == "control":
            self.press(target, what)
            # Read again at once: what it brought on offer, and the way there, are learned.
            if self.app and self.app.poll() is None:
                self.window_nodes(target)
        elif how == "key":
            self.act(f"{target[1]}: key {what}")
            self.did(f"{target[1]}: key {what}")
            self.activate(target[0])
            self.key(what)
            self.pause(0.6)
        elif how == "context":
            self.a_context_menu([target], how=what)
        else:
            self.a_share([target])
        if not self.app or self.app.poll() is not None:
            return True
        # What the step brought: the window of the action it leads to, read again, and twice
        # more a little later when it is not there yet (a menu or window still opening).
        for look in range(3):
            windows = self.list_windows()
            after = {}
            if len(way) > 1:
                kind = window_of(way[-2][0])
                for target in windows:
                    if target[1] == kind:
                        if look or self.last_read.get(kind, (-1,))[0] != self.action_count:
                            self.window_nodes(target)
                        after = self.last_read.get(kind, (0, set()))[1]
                if way[-2][0] in after if way[-2][1] == "reveal" else kind in {w[1] for w in windows}:
                    break
            if look < 2 and len(way) > 1:
                self.pause(0.6 * (look + 1))
            else:
                break
        if not self.reach.followed(way, self.done, after, {w[1] for w in windows}) and step != goal:
            self.note(f"reach: {step} did not bring {way[-2][0]}")
            if way[-2][1] == "window" and window_of(way[-2][0]) == "guruDiscover":
                # Guru Discover goes by the song playing or chosen: the music started first,
                # as a person would.
                wid, geo = self.main_window_and_geometry(windows)
                if geo:
                    self.note("reach: Guru Discover opens with a song to go by; Start first")
                    self.start_feeding(wid, geo)
        return True

    ACTIONS = [
        ("a_shortcut_open", 10), ("a_main_shortcut", 7), ("a_menu", 12), ("a_click", 26),
        ("a_header_click", 6), ("a_right_click", 8), ("a_type", 8), ("a_key", 10), ("a_wheel", 6),
        ("a_close", 9), ("a_resize", 3), ("a_quit_while_script", 0.4), ("a_quit_while_feeding", 1.2),
        ("a_next_and_quit_while_feeding", 0.8),
        ("a_guru_layout", 2.5),
        ("a_quit_during_tag_write", 0.6), ("a_quit_during_guru_save", 0.5), ("a_quit_during_guru_preview", 0.5),
        ("a_signal_quit", 0.8),
        ("a_control", 24), ("a_app_menu", 6), ("a_context_menu", 8), ("a_share", 3),
        # Most steps (six in seven) go for an action not yet run while there is one within reach.
        ("a_reach", 960),
    ]

    # ----- the run ------------------------------------------------------------------------
    def run(self):
        chosen_only = [f"a_{a}" for a in self.args.actions.split(",")] if self.args.actions else None
        actions = [(a, w) for a, w in self.ACTIONS if not chosen_only or a in chosen_only]
        if not actions:
            raise SystemExit(f"soak: no such action in --actions {self.args.actions}")
        names = [a for a, _ in actions]
        weights = [w for _, w in actions]
        self.start_screen()
        self.start_a11y()
        end = None
        while end is None or time.monotonic() < end:
            if not self.app or self.app.poll() is not None:
                launched = self.launch()
                if end is None:
                    # The minutes count from the first start, however long the build takes
                    # to come up on a loaded machine.
                    self.driving_since = time.monotonic()
                    end = self.driving_since + self.args.minutes * 60
                if not launched:
                    if self.app.poll() is not None:
                        self.check_exit()
                        if self.launches >= 3 and not self.action_count:
                            raise SystemExit("soak: the app ended at every start; see " + str(self.run_dir))
                        continue
                    raise SystemExit("soak: the app did not start; see " + str(self.run_dir))
                if self.after_next_start:
                    check, self.after_next_start = self.after_next_start, None
                    check()
            windows = self.list_windows()
            if not windows:
                self.pause(0.5)
                if self.app.poll() is not None:
                    self.app.wait()
                    self.check_exit()
                continue
            chosen = self.rng.choices(names, weights)[0]
            if chosen == "a_reach" and self.a_reach(windows) is False:
                # Nothing not yet run is within reach: an action of another kind.
                others = [(n, w) for n, w in zip(names, weights) if n != "a_reach"]
                if not others:
                    self.pause(0.5)
                    continue
                chosen = self.rng.choices([n for n, _ in others], [w for _, w in others])[0]
                getattr(self, chosen)(windows)
            elif chosen != "a_reach":
                getattr(self, chosen)(windows)
            self.action_kinds[chosen.removeprefix("a_")] += 1
            self.read_stderr()
            if self.app and self.app.poll() is not None:
                self.check_exit()
            if self.args.max_actions and self.action_count >= self.args.max_actions:
                break
            if self.args.shares and self.shares >= self.args.shares:
                break
        self.finish()

    def finish(self):
        if self.app and self.app.poll() is None:
            # Close what is open, then quit through the app's own path.
            for w in self.list_windows():
                if w[1] in CLOSABLE:
                    self.a_close([w])
            main = self.window_of_kind("main")
            if main:
                self.act("main: ctrl+q")
                self.activate(main[0])
                self.key("ctrl+q")
            try:
                self.app.wait(60 * self.args.slow)
                self.check_exit(expected=True)
            except subprocess.TimeoutExpired:
                self.quit_unfinished()
        self.stop_app()
        if self.a11y_bridge and self.a11y_bridge.poll() is None:
            self.a11y_bridge.terminate()
        if self.a11y_bus and self.a11y_bus.poll() is None:
            # The bus launcher, the bus and the registry it started, in a group of their own.
            try:
                os.killpg(self.a11y_bus.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.a11y_bus.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.a11y_bus.pid, signal.SIGKILL)
        for p in (self.wm, self.xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()

    def summary(self):
        project_reports = [r for r in self.sanitizer_reports if r["project"]]
        known = self.known()
        reached = {name for name in self.inventory if self.done.get(name)}
        return {
            "seed": self.args.seed,
            "build": str(self.build),
            "minutes": round((time.monotonic() - self.driving_since) / 60, 1),
            "actions": self.action_count,
            "actions_by_kind": dict(self.action_kinds),
            "action_table": action_table(read_inventory(), self.offered, self.done),
            "reach": {
                "inventory": [len(reached), len(self.inventory)],
                "known": [sum(1 for name in known if self.done.get(name)), len(known)],
                "earlier_runs": self.reach.runs,
                "by_place": [{"place": place, "ran": ran, "known": count, "ran_in_any_run": ever}
                             for place, ran, count, ever in self.reach.reach_by_place(known, self.done)],
                "out_of_reach": self.reach.out_of_reach(known, self.done, self.offered_count, set(self.kinds_opened)),
            },
            "controls_without_a_name": {name: {"seen": count, "first_at": self.unnamed_at[name]}
                                        for name, count in self.unnamed.items()},
            "feeding_reached": self.feeding_reached,
            "guru_layouts_switched": self.guru_layout_switched,
            "launches": self.launches,
            "quits_chosen": self.quits,
            "windows_opened": self.windows_opened,
            "windows_by_kind": dict(self.kinds_opened),
            "crashes": self.crashes,
            "sanitizer_reports": len(self.sanitizer_reports),
            "sanitizer_reports_project": len(project_reports),
            "sanitizer_report_lines": [r["line"] for r in self.sanitizer_reports],
            "qt_warnings": sum(self.qt_warnings.values()),
            "qt_warning_lines": dict(self.qt_warnings),
            "left_open": self.left_open,
            "quits_not_taken": self.quit_missed,
            "signal_quits_sent": dict(self.signal_quits),
            "quits_during_work_checked": dict(self.quit_checks),
            "lost_untold": self.lost_untold,
            "tag_quits": self.tag_quits,
        }


# Every action the run knows, one a line: the controls the app offered in earlier runs
# (--write-inventory adds those a run saw), its keys and the run's own compound actions.
# The summary's table lists each with its count, 0 for one not run.
INVENTORY = Path(__file__).with_name("actions.txt")


def read_inventory(path=INVENTORY):
    try:
        lines = path.read_text(encoding="utf-8").splitlines()
    except OSError:
        return []
    return [line.strip() for line in lines if line.strip() and not line.startswith("#")]


def write_inventory(names, path=INVENTORY):
    head = [line for line in (path.read_text(encoding="utf-8").splitlines() if path.exists() else [])
            if line.startswith("#")]
    path.write_text("\n".join(head + sorted(set(names), key=table_order)) + "\n", encoding="utf-8")


def table_order(name):
    """The main window's actions first, then each other window's, each by name."""
    kind, _, rest = name.partition(": ")
    return (kind != "main", kind.casefold(), rest.casefold())


def action_table(known, offered, counts):
    """Every action known, offered on screen or run, with how often it ran (0 for one never
    run) and whether the inventory lacks it: [{"action", "count", "new"}]."""
    known = set(known)
    names = known | set(offered) | {name for name, count in counts.items() if count}
    return [{"action": name, "count": counts.get(name, 0), "new": name not in known}
            for name in sorted(names, key=table_order)]


# How each tool window opens from the main window: its shortcut. Windows without one
# (Find Original Years, About, Test Vibe Lookup) are learned as the run goes, from the
# action after which each appeared, and kept in the record of runs.
WINDOW_OPENERS = {
    "settings": "main: key ctrl+comma",
    "vibes": "main: key ctrl+shift+v",
    "crowd": "main: key ctrl+shift+f",
    "guruDiscover": "main: key ctrl+g",
    "mini": "main: key ctrl+alt+m",
    "help": "main: key F1",
}
# The windows without a shortcut, by the control that opens each, to begin with: like a
# shortcut, a way here that fails is not taken for a while, and kept.
FIRST_WAYS = {
    "years": "main: menu item \u201CFind Original Years\u2026\u201D",
    "about": "main: menu item \u201CAbout Tavorin\u201D",
    "vibePilot": "settings: button \u201CTest Models\u2026\u201D",
}
# The app's menus behind the header's menu button: each menu's items, which come on offer
# when the menu is chosen, as the menu does when the button is pressed. Known from the start
# (a run seldom learns a way three presses long) and kept like FIRST_WAYS.
APP_MENU_BUTTON = "main: button \u201CMenus: songs, library, view, window and help\u201D"
APP_MENUS = {
    "Tavorin": ["About Tavorin", "Settings\u2026", "Quit Tavorin"],
    "View": ["Animate Background"],
    "Song": ["Rate \u2605 X - delete?", "Rate \u2605\u2605 OK", "Rate \u2605\u2605\u2605 Good",
             "Rate \u2605\u2605\u2605\u2605 Great", "Rate \u2605\u2605\u2605\u2605\u2605 Awesome", "Clear Rating",
             "Guru Discover\u2026", "End Guru", "Look Up Vibes as Songs Play", "Restart", "Back to Playing Song",
             "Next Song", "Fix Sound"],
    "Library": ["Rescan Library", "Fetch Crowd Rating & Tags\u2026", "Review Crowd Ratings\u2026",
                "Find Original Years\u2026", "Unavailable Songs\u2026", "Delete 1\u2605 Songs\u2026", "Look Up Vibes\u2026",
                "Back Up Library", "Show Backups in Folder"],
    "Window": ["Mini Player"],
    "Help": ["Tavorin Help", "Tavorin Feature Dashboard", "Welcome to Tavorin"],
}
FIRST_REVEALS = {f"main: menu item \u201C{menu}\u201D": APP_MENU_BUTTON for menu in APP_MENUS}
FIRST_REVEALS.update({f"main: menu item \u201C{item}\u201D": f"main: menu item \u201C{menu}\u201D"
                      for menu, items in APP_MENUS.items() for item in items})
# The filter panel's names are shown and hidden in the sheet its groups' Edit buttons open
# (one button of that name a group; see Run.read_on_top for which one is pressed).
NAMES_EDIT = "main: button \u201CEdit\u201D"
NAME_ROW = re.compile(r"^main: check box \u201C(Hide|Show) ")


def first_reveals(known):
    """The ways known from the start to the actions among `known`: FIRST_REVEALS, and the
    filter names' sheet by the Edit button."""
    return dict({name: NAMES_EDIT for name in known if NAME_ROW.match(name)}, **FIRST_REVEALS)
CONTEXT_HOWS = ("right click", "Menu", "shift+F10")


def window_of(name):
    """The window an action's name belongs to (its first word)."""
    return name.partition(": ")[0]


def run_by(name):
    """How an action's name is run: "key" (a key in its window), "context" (a name's menu
    opened there), "share" (its Share button), "control" (a named control on offer)."""
    rest = name.partition(": ")[2]
    if rest.startswith("key "):
        return "key"
    if rest.startswith("menu opened by ") or rest.endswith(" on a name, no menu"):
        return "context"
    if rest.startswith("share by "):
        return "share"
    return "control"


class Reach:
    """What the run goes for next so that every action it knows runs in time: first one on
    offer that has run neither in this run nor in the earlier runs of the record, then one
    that is not on offer but has a known way there, then the same among those not yet run
    in this run. The way to an action not on offer is learned as the run goes: the action
    after which a window appeared (`openers`, its shortcut to begin with) and the action
    after which a control came on offer in its window (`reveal`: a tab, a menu, a sheet's
    button). A step that does not lead on is not taken again for a while and a way learned
    that failed is forgotten, and a goal run for itself `TRIES` times without coming about
    (a name's menu that never opens) is left for the rest of the run."""

    DEPTH = 8
    TRIES = 3

    def __init__(self, record=None, known=()):
        record = record or {}
        self.runs = record.get("runs", 0)
        self.earlier = record.get("actions", {})
        self.first = first_reveals(known)
        self.reveal = dict(self.first, **record.get("reveal", {}))
        self.openers = dict(WINDOW_OPENERS, **FIRST_WAYS)
        self.openers.update(record.get("openers", {}))
        self.places = {name: a["place"] for name, a in self.earlier.items() if a.get("place")}
        self.tries = collections.Counter()
        # Steps that did not lead on, and the action count until which each is not taken
        # again (the run sets `clock` to its count of actions).
        self.failures = {}
        self.blocked = {}
        self.clock = 0
        # The goal of the way being followed, which the next steps keep to while it leads on.
        self.heading = None

    def ran_before(self, name):
        return self.earlier.get(name, {}).get("runs", 0) > 0

    def route(self, goal, on_offer, open_kinds):
        """The way to `goal` from what is on offer now: [(goal, how it comes), …, (the action
        on offer now, "")], each one reached by running the one after it: "window" (it
        opens the window of the one before) or "reveal" (it brings it on offer); [(goal, "")]
        when the goal is on offer, None when no known way leads there."""
        way, seen = [], set()
        name = goal
        for _ in range(self.DEPTH):
            if name in on_offer:
                return way + [(name, "")]
            if name in seen:
                return None
            seen.add(name)
            kind = window_of(name)
            how = "window" if kind not in open_kinds else "reveal"
            step = self.openers.get(kind) if how == "window" else self.reveal.get(name)
            # A window's opener that did not open it is not taken again for a while for
            # any of the window's actions (Guru Discover opens only with a song to go by).
            if not step or self.blocked.get((step, kind if how == "window" else name), -1) >= self.clock:
                return None
            way.append((name, how))
            name = step
        return None

    def pick(self, rng, known, done, on_offer, open_kinds, over=(), opened=None, first=None):
        """The way to the action to go for next (see route), or None when no action not yet
        run is on offer or has a known way there. `known`: every action's name; `done`: how
        often each ran in this run; `on_offer`: the actions that can run now; `open_kinds`:
        the windows on screen; `over`: the controls on offer in a menu or sheet on top of a
        window; `opened`: the windows opened in this run so far; `first`: the actions gone
        for before any other (the inventory's), those only seen in this run after them.

        The way being followed is kept to while it leads on, and a menu or sheet that
        opened is gone through before anything else. With `opened`, a window not yet opened
        in this run is opened first, and one time in four the way is taken to an action
        not on offer (in a window closed again, behind a tab, a menu or a sheet's button)
        before those on offer."""
        unrun = sorted((n for n in set(known) | set(on_offer) if not done.get(n) and self.tries[n] < self.TRIES),
                       key=table_order)
        if first is not None:
            unrun = [n for n in unrun if n in first] or unrun
        if self.heading and self.heading in unrun:
            way = self.route(self.heading, on_offer, open_kinds)
            if way:
                return way
        self.heading = None
        fresh = [n for n in unrun if not self.ran_before(n)]
        for group in (fresh, unrun):
            here = [n for n in group if n in on_offer]
            on_top = [n for n in here if n in over]
            if on_top:
                return [(rng.choice(on_top), "")]
            if opened is not None:
                never = [n for n in group if window_of(n) not in open_kinds and window_of(n) not in opened]
                away = [n for n in group if n not in on_offer]
                for names in (never, away if rng.random() < 0.25 else []):
                    ways = [way for way in (self.route(n, on_offer, open_kinds) for n in names) if way]
                    if ways:
                        return rng.choice(ways)
            if here:
                return [(rng.choice(here), "")]
            ways = [way for way in (self.route(n, on_offer, open_kinds) for n in group) if way]
            if ways:
                return rng.choice(ways)
        return None

    def followed(self, way, done, on_offer, open_kinds):
        """After the last action of `way` ran: whether it brought the one before it on offer
        (or opened its window). A goal run for itself that did not come about (a name's menu
        that did not open) counts a try; a step that did not lead on is not taken again for a
        while, and a way learned that failed is forgotten so that another is learned."""
        goal = way[0][0]
        self.heading = None
        if len(way) == 1:
            if not done.get(goal):
                self.tries[goal] += 1
            return bool(done.get(goal))
        step, (name, how) = way[-1][0], way[-2]
        kind = window_of(name)
        key = (step, kind if how == "window" else name)
        if (kind in open_kinds) if how == "window" else (name in on_offer):
            self.failures.pop(key, None)
            self.heading = goal
            return True
        self.failures[key] = fails = self.failures.get(key, 0) + 1
        self.blocked[key] = self.clock + 10 * fails
        if (how == "window" and WINDOW_OPENERS.get(kind) != step and FIRST_WAYS.get(kind) != step
                and self.openers.get(kind) == step):
            self.openers.pop(kind)
        elif how == "reveal" and self.reveal.get(name) == step and self.first.get(name) != step:
            self.reveal.pop(name)
        return False

    def learn(self, before, after, cause):
        """Controls on offer in a window after `cause`, the one action run since the window
        was read before, that were not on offer then: `cause` is their way there."""
        if not cause:
            return
        for name in after - before:
            if name != cause and run_by(name) == "control":
                self.reveal.setdefault(name, cause)

    def learn_window(self, kind, cause):
        """A window that appeared after `cause`, the one action run since the last look."""
        if cause and window_of(cause) != kind and kind != "main":
            self.openers.setdefault(kind, cause)

    def record(self, done, offered):
        """The record of runs with this one added: per action the runs it ran in and was
        on offer in, and the place (window, or sheet or menu over it) it was seen in; the
        ways learned."""
        actions = {name: dict(a) for name, a in self.earlier.items()}
        for name in sorted(set(offered) | {n for n, c in done.items() if c}):
            a = actions.setdefault(name, {"runs": 0, "seen": 0})
            a["runs"] += 1 if done.get(name) else 0
            a["seen"] += 1 if name in offered else 0
            if self.places.get(name):
                a["place"] = self.places[name]
        return {"runs": self.runs + 1, "actions": actions, "reveal": dict(sorted(self.reveal.items())),
                "openers": {k: v for k, v in sorted(self.openers.items()) if WINDOW_OPENERS.get(k) != v}}

    def reach_by_place(self, known, done):
        """How many of the known actions ran, per window and per sheet or menu seen over a
        window: [(place, ran, known, ran in this run or an earlier one)], windows first."""
        rows = {}
        for name in known:
            for place in (window_of(name), self.places.get(name)):
                if place:
                    row = rows.setdefault(place, [0, 0, 0])
                    row[0] += 1 if done.get(name) else 0
                    row[1] += 1
                    row[2] += 1 if done.get(name) or self.ran_before(name) else 0
        return [(place, *row) for place, row in sorted(rows.items(), key=lambda r: (" \u203A " in r[0], table_order(r[0] + ": ")))]

    def out_of_reach(self, known, done, offered_count, windows_open):
        """Every known action that did not run, with why: {name: reason}."""
        reasons = {}
        for name in sorted(known, key=table_order):
            if done.get(name):
                continue
            kind = window_of(name)
            seen_before = self.earlier.get(name, {}).get("seen", 0)
            if kind not in windows_open:
                opener = self.openers.get(kind)
                why = (f"its window never opened (it opens by {opener}, which never ran)" if opener
                       else "its window never opened, and no way to open it is known")
            elif offered_count.get(name):
                why = f"on offer {offered_count[name]} times, not run in the time"
            elif run_by(name) != "control":
                why = (f"tried {self.tries[name]} times, and it never came about" if self.tries[name] else
                       "not run in the time")
            elif seen_before:
                why = (f"on offer in {seen_before} earlier runs, never in this one: it needs a state this run "
                       "did not reach")
            else:
                why = ("never on offer while its window was open, in this run nor in those recorded: it needs a "
                       "state the run never reached, or the demo never has")
            reasons[name] = why
        return reasons


def read_record(path):
    """The record of earlier runs (see Reach.record), {} when there is none yet."""
    try:
        return json.loads(Path(path).read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return {}


def share(part, whole):
    return f"{part} of {whole} ({100 * part // whole if whole else 0}%)"


def is_qt_warning(line):
    """A warning, critical or fatal message of Qt's logging, or an unmarked line that names QML."""
    if QT_MESSAGE.match(line):
        return QT_WARNING.match(line) is not None
    return QML_WARNING.search(line) is not None


def in_session():
    return bool(os.environ.get("TAVORIN_SESSION_WORK"))


def main():
    # The controls are read over the accessibility bus through PyGObject's Atspi, which
    # Debian installs for its own Python; another Python on the PATH hands over to it.
    system = "/usr/bin/python3"
    if (not a11y.available() and Path(system).exists() and Path(sys.executable).resolve() != Path(system).resolve()
            and subprocess.run([system, "-c", "import sys; sys.path.insert(0, sys.argv[1]); import a11y; "
                                "sys.exit(0 if a11y.available() else 1)", str(Path(__file__).resolve().parent)],
                               capture_output=True).returncode == 0):
        os.execv(system, [system, str(Path(__file__).resolve())] + sys.argv[1:])
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, default=None, help="the seed every choice is drawn from")
    parser.add_argument("--minutes", type=float, default=10.0, help="how long to drive the app")
    parser.add_argument("--max-actions", type=int, default=0, help="stop after this many actions")
    parser.add_argument("--build", default=os.environ.get("TAVORIN_SOAK_BUILD") or os.environ.get("TAVORIN_BUILD_DIR")
                        or str(TOP / "build"), help="the build folder whose app/tavorin runs (e.g. build-asan)")
    parser.add_argument("--out", default=None, help="where the logs, cores and summary go")
    parser.add_argument("--slow", type=float, default=float(os.environ.get("TAVORIN_SOAK_SLOW", "1")),
                        help="multiplies every wait (for a loaded machine or a sanitizer build)")
    parser.add_argument("--start-timeout", type=float, default=300.0,
                        help="how long a start may take before the run gives up")
    parser.add_argument("--actions", default="", help="only these actions, by name without a_, comma-separated "
                        "(to check new actions)")
    parser.add_argument("--shares", type=int, default=0, help="stop after this many shares (with --actions share: "
                        "every sixth by mail, the others by copy)")
    parser.add_argument("--write-inventory", action="store_true",
                        help=f"add the actions this run saw on offer to {INVENTORY.name}")
    parser.add_argument("--record", default=None,
                        help="a file of the run's own (beside its records, never in the user's data) that keeps "
                        "which actions earlier runs ran and the ways they learned to windows and sheets: the run "
                        "goes first for those no run has run yet, and adds its own at the end")
    parser.add_argument("-v", "--verbose", action="store_true")
    args = parser.parse_args()
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1, 1_000_000)
    # Inside a private desktop session (its own bus, keyring and sound server), as the
    # tests run; scripts/run then starts the app on a bus of its own within it.
    if not in_session():
        argv = [sys.executable, str(Path(__file__).resolve())] + sys.argv[1:]
        if "--seed" not in " ".join(sys.argv):
            argv += ["--seed", str(args.seed)]
        os.execv(str(TOP / "scripts/with-session"), [str(TOP / "scripts/with-session")] + argv)
    for tool in ("Xvfb", "openbox", "xdotool", "wmctrl", "dbus-run-session"):
        if not shutil.which(tool):
            raise SystemExit(f"soak: {tool} is missing (scripts/bootstrap installs it)")
    if not (Path(args.build) / "app/tavorin").exists():
        raise SystemExit(f"soak: {args.build}/app/tavorin is not built")
    if args.out is None:
        args.out = tempfile.mkdtemp(prefix=f"tavorin-soak-{args.seed}-")
    print(f"soak: seed {args.seed}, {args.minutes} min, build {args.build}, records in {args.out}", flush=True)
    run = Run(args)
    try:
        run.run()
    except KeyboardInterrupt:
        run.note("interrupted")
        run.finish()
    except SystemExit as stopped:
        run.note(str(stopped))
        run.finish()
        print(stopped, file=sys.stderr)
        return 2
    summary = run.summary()
    (Path(args.out) / "summary.json").write_text(json.dumps(summary, indent=2, ensure_ascii=False))
    print(f"soak: seed {summary['seed']}: {summary['minutes']} min, {summary['actions']} actions "
          f"{summary['actions_by_kind']}, Start reached Feeding {summary['feeding_reached']} times, "
          f"Guru's layout switched {summary['guru_layouts_switched']} times, "
          f"{summary['windows_opened']} windows opened {summary['windows_by_kind']}, {summary['launches']} launches, "
          f"{len(summary['crashes'])} crashes, {summary['sanitizer_reports']} sanitizer reports "
          f"({summary['sanitizer_reports_project']} from project code), {summary['qt_warnings']} Qt warnings, "
          f"{len(summary['left_open'])} windows left open, {summary['quits_not_taken']} quits not taken, "
          f"quits during work checked {summary['quits_during_work_checked']}, "
          f"quits by a signal sent {summary['signal_quits_sent']}, {len(summary['lost_untold'])} lost untold")
    print("soak: actions (how often each ran; * not yet in tools/soak/actions.txt):")
    for row in summary["action_table"]:
        print(f"soak: {row['count']:6d}  {row['action']}{'  *' if row['new'] else ''}")
    for name, seen in summary["controls_without_a_name"].items():
        print(f"soak: a control without an accessible name (seen {seen['seen']}x, first at {seen['first_at']} in its "
              f"window): {name}")
    reach = summary["reach"]
    earlier = f", {reach['earlier_runs']} earlier runs in the record" if run.args.record else ""
    print(f"soak: reach: {share(*reach['inventory'])} of the inventory, {share(*reach['known'])} of every action "
          f"known{earlier}; by window, then by sheet or menu (ran in this run{' / in any run' if earlier else ''}):")
    for row in reach["by_place"]:
        ever = f" / {share(row['ran_in_any_run'], row['known'])}" if earlier else ""
        print(f"soak:   {row['place']}: {share(row['ran'], row['known'])}{ever}")
    print(f"soak: out of reach ({len(reach['out_of_reach'])}):")
    for name, why in reach["out_of_reach"].items():
        print(f"soak:   {name}: {why}")
    if run.args.record:
        Path(run.args.record).write_text(json.dumps(run.reach.record(run.done, run.offered), indent=1,
                                                    ensure_ascii=False), encoding="utf-8")
    if run.args.write_inventory:
        write_inventory(read_inventory() + [row["action"] for row in summary["action_table"]])
    for crash in summary["crashes"]:
        print(f"soak: CRASH exit {crash['exit']} at action {crash['action']} (launch {crash['launch']}); "
              f"reproduce with --seed {summary['seed']}; backtrace: {crash.get('backtrace', 'none')}")
        for line in crash["last_actions"][-100:]:
            print(f"    {line}")
        for line in crash.get("stderr_tail", []):
            print(f"    stderr: {line}")
    for line, count in summary["qt_warning_lines"].items():
        print(f"soak: Qt warning ({count}x): {line}")
    for line in summary["sanitizer_report_lines"]:
        print(f"soak: sanitizer: {line}")
    for left in summary["left_open"]:
        print(f"soak: left open: {left['window']} after action {left['action']}")
    for lost in summary["lost_untold"]:
        print(f"soak: lost untold: {lost['what']}: {lost['detail']} (action {lost['action']})")
    failed = (summary["crashes"] or summary["qt_warnings"] or summary["sanitizer_reports_project"]
              or summary["lost_untold"])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
