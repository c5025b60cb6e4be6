#!/usr/bin/env python3
"""The soak run's verdicts on what a quit left in Music, and its table of actions, from
fixed records (no app)."""
import importlib.util
import unittest
from pathlib import Path

spec = importlib.util.spec_from_file_location("soak", Path(__file__).with_name("soak.py"))
soak = importlib.util.module_from_spec(spec)
spec.loader.exec_module(soak)

SONG, OTHER = "37BDD5EFA769DA69", "8516D418AF1AA75B"


class TagVerdicts(unittest.TestCase):
    def test_verdicts(self):
        # (clicks the app recorded, Comments before, Comments after, quit noted tags, verdicts)
        rows = {
            "added and written": ([("Chill", SONG, "+")], {SONG: "x"}, {SONG: "x [tags: +Chill;]"}, False,
                                  ["in Music"]),
            "has to is-not written": ([("Energetic", SONG, "~")], {SONG: "[tags: +Energetic; +Dark;]"},
                                      {SONG: "[tags: ~Energetic; +Dark;]"}, False, ["in Music"]),
            "cleared and written": ([("Dark", SONG, "")], {SONG: "[tags: ~Dark;]"}, {SONG: ""}, False, ["in Music"]),
            "not written, not noted": ([("Chill", SONG, "+")], {SONG: ""}, {SONG: ""}, False, ["lost"]),
            "is-not not written": ([("Energetic", SONG, "~")], {SONG: "[tags: +Energetic;]"},
                                   {SONG: "[tags: +Energetic;]"}, False, ["lost"]),
            "not written, noted": ([("Chill", SONG, "+")], {SONG: ""}, {SONG: ""}, True, ["noted"]),
            "last click counts": ([("Chill", SONG, "+"), ("Chill", SONG, "~")], {SONG: ""},
                                  {SONG: "[tags: ~Chill;]"}, False, ["in Music"]),
            "another song changed": ([("Chill", SONG, "+")], {SONG: "", OTHER: ""},
                                     {SONG: "", OTHER: "[tags: +Chill;]"}, False, ["lost"]),
            "name case and spaces": ([("Chill", SONG, "+")], {SONG: ""}, {SONG: "[tags:  +chill ;]"}, False,
                                     ["in Music"]),
            "song gone": ([("Chill", SONG, "+")], {SONG: ""}, {}, False, ["song not in Music"]),
            "two songs": ([("Chill", SONG, "+"), ("Dark", OTHER, "+")], {SONG: "", OTHER: ""},
                          {SONG: "[tags: +Chill;]", OTHER: ""}, False, ["in Music", "lost"]),
        }
        for name, (clicks, before, after, noted, verdicts) in rows.items():
            with self.subTest(name):
                got = soak.Run.tag_verdicts(clicks, before, after, noted)
                self.assertEqual([r["verdict"] for r in got], verdicts)

    def test_click_line(self):
        line = 'qt.debug: com.velstrad.Tavorin.Tags: Pill Chill of song 37BDD5EFA769DA69 marked "~"'
        self.assertEqual(soak.Run.PILL_CLICK.search(line).groups(), ("Chill", SONG, "~"))
        cleared = 'qt.debug: com.velstrad.Tavorin.Tags: Pill Feel Good of song 37BDD5EFA769DA69 marked ""'
        self.assertEqual(soak.Run.PILL_CLICK.search(cleared).groups(), ("Feel Good", SONG, ""))


class PreviewQuitVerdicts(unittest.TestCase):
    def test_verdicts(self):
        # (Music's saved state before the preview, during it, after the quit, verdict)
        rows = {
            "paused by the preview, playing after": ("playing", "paused", "playing", "playing"),
            "paused by the preview, paused after": ("playing", "paused", "paused", "lost"),
            "paused by the preview, stopped after": ("playing", "paused", "stopped", "lost"),
            "playing under the preview, playing after": ("playing", "playing", "playing", "playing"),
            # Music the preview did not pause: the quit rightly leaves it as it was.
            "paused before the preview": ("paused", "paused", "paused", "not judged"),
            "stopped before the preview": ("stopped", "stopped", "stopped", "not judged"),
            "not read before the preview": (None, "paused", "paused", "not judged"),
            "stopped during the preview": ("playing", "stopped", "stopped", "not judged"),
        }
        for name, (before, during, after, verdict) in rows.items():
            with self.subTest(name):
                self.assertEqual(soak.Run.preview_quit_verdict(before, during, after), verdict)


class ActionNames(unittest.TestCase):
    def test_names(self):
        # (window, role, accessible name, the name the action is counted under)
        rows = {
            "button": ("main", "push button", "Start", "main: button \u201CStart\u201D"),
            "menu item": ("main", "menu item", "Copy Song and Link", "main: menu item \u201CCopy Song and Link\u201D"),
            "check menu item is a menu item": ("main", "check menu item", "Animate Background",
                                               "main: menu item \u201CAnimate Background\u201D"),
            "a count in brackets": ("years", "check box", "Include no year (1,204)",
                                    "years: check box \u201CInclude no year (N)\u201D"),
            "more pills": ("main", "push button", "+13", "main: button \u201C+N\u201D"),
            "more pills spelt out": ("main", "push button", "13 MORE", "main: button \u201CN MORE\u201D"),
            "a star is no count": ("main", "push button", "Rate 3 stars, Good",
                                   "main: button \u201CRate 3 stars, Good\u201D"),
            "spaces and line breaks": ("help", "push button", "  Open\n Help ", "help: button \u201COpen Help\u201D"),
            "no name": ("main", "push button", "", "main: button without a name"),
            "a row by its window": ("crowd", "table row", "Some Song \u2014 Someone", "crowd: row"),
            "a field": ("settings", "text", "API key", "settings: field \u201CAPI key\u201D"),
            "long help text cut": ("main", "push button", "Guru Discover\u2026 (Ctrl+G): songs like the selected or "
                                   "playing song, in Apple Music and your library",
                                   "main: button \u201CGuru Discover\u2026 (Ctrl+G): songs like the selected or "
                                   "playing\u2026\u201D"),
        }
        for case, (kind, role, name, expected) in rows.items():
            with self.subTest(case):
                self.assertEqual(soak.Run.action_name(kind, role, name), expected)


class ActionTable(unittest.TestCase):
    def test_table(self):
        known = ["main: key ctrl+g", "main: share by mail (column)", "crowd: button \u201CFetch\u201D"]
        offered = {"main: button \u201CShare\u201D", "crowd: button \u201CFetch\u201D"}
        counts = {"main: share by mail (column)": 3, "main: button \u201CShare\u201D": 3,
                  "years: button \u201CFind\u201D": 1, "main: never counted": 0}
        table = soak.action_table(known, offered, counts)
        # The main window's first, then each window's by name; every known one, with 0 when
        # it never ran; one offered but not known is new; a count of 0 alone adds nothing.
        self.assertEqual([(r["action"], r["count"], r["new"]) for r in table], [
            ("main: button \u201CShare\u201D", 3, True),
            ("main: key ctrl+g", 0, False),
            ("main: share by mail (column)", 3, False),
            ("crowd: button \u201CFetch\u201D", 0, False),
            ("years: button \u201CFind\u201D", 1, True),
        ])

    def test_inventory_round_trip(self):
        import tempfile
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "actions.txt"
            path.write_text("# what the run knows\nmain: key ctrl+g\n\n")
            soak.write_inventory(soak.read_inventory(path) + ["crowd: button \u201CFetch\u201D", "main: key ctrl+g",
                                                              "main: button \u201CA\u201D"], path)
            self.assertEqual(path.read_text().splitlines(), [
                "# what the run knows", "main: button \u201CA\u201D", "main: key ctrl+g",
                "crowd: button \u201CFetch\u201D"])
            self.assertEqual(soak.read_inventory(path)[0], "main: button \u201CA\u201D")


if __name__ == "__main__":
    unittest.main()
