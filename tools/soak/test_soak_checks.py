#!/usr/bin/env python3
"""The soak run's verdicts on what a quit left in Music, from fixed records (no app)."""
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


if __name__ == "__main__":
    unittest.main()
