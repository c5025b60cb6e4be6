#!/usr/bin/env python3
"""The soak run's verdicts on what a quit left in Music, its table of actions and how it
picks the next action, from fixed records (no app)."""
import collections
import importlib.util
import random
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


# A small inventory: the main window, Settings (its shortcut), a pane of Settings behind a
# tab, the window that pane's button opens, and a sheet over the main window.
MAIN_A, MAIN_B = "main: button \u201CA\u201D", "main: button \u201CB\u201D"
SETTINGS_KEY, SETTINGS_TAB = "main: key ctrl+comma", "settings: tab \u201CVibe Lookup\u201D"
SETTINGS_TEST = "settings: button \u201CTest Models\u2026\u201D"
PILOT_RUN, PILOT_KEY = "vibePilot: button \u201CRun\u201D", "vibePilot: key Tab"
SHEET_OK, MENU_ITEM = "main: button \u201COK\u201D", "main: menu item \u201CCopy\u201D"
INVENTORY = [MAIN_A, MAIN_B, SETTINGS_KEY, SETTINGS_TAB, SETTINGS_TEST, PILOT_RUN, PILOT_KEY, SHEET_OK, MENU_ITEM]
LIBRARY_MENU, YEARS_ITEM = "main: menu item \u201CLibrary\u201D", "main: menu item \u201CFind Original Years\u2026\u201D"
YEARS_KEY = "years: key Tab"
LEARNED = {"reveal": {SETTINGS_TEST: SETTINGS_TAB, SHEET_OK: MAIN_B}, "openers": {"vibePilot": SETTINGS_TEST}}


def earlier(*names, **extra):
    """A record of one earlier run that ran `names`, with the ways it learned."""
    return dict({"runs": 1, "actions": {n: {"runs": 1, "seen": 1} for n in names}}, **LEARNED, **extra)


class ReachPick(unittest.TestCase):
    def test_pick(self):
        # (record of earlier runs, run in this run, on offer, windows open, the goals that may
        # be picked, the step run for them: None when it is the goal itself)
        rows = {
            "never run before first": (earlier(MAIN_A), [], [MAIN_A, MAIN_B, SETTINGS_KEY], ["main"],
                                       {MAIN_B, SETTINGS_KEY}, None),
            "not run in this run, when every one has run before": (
                earlier(*INVENTORY), [MAIN_A], [MAIN_A, MAIN_B], ["main"], {MAIN_B}, None),
            "a window opened for one never run": (
                earlier(MAIN_A, MAIN_B, SETTINGS_KEY, SHEET_OK, MENU_ITEM), [], [MAIN_A, MAIN_B, SETTINGS_KEY],
                ["main"], {SETTINGS_TAB, SETTINGS_TEST, PILOT_RUN, PILOT_KEY}, SETTINGS_KEY),
            "the tab that brings the button on offer": (
                earlier(MAIN_A, MAIN_B, SETTINGS_KEY, SHEET_OK, MENU_ITEM, SETTINGS_TAB, SETTINGS_TEST), [MAIN_A],
                [MAIN_A, SETTINGS_TAB], ["main", "settings"], {PILOT_RUN, PILOT_KEY}, SETTINGS_TAB),
            "a window opened from another window": (
                earlier(MAIN_A, MAIN_B, SETTINGS_KEY, SHEET_OK, MENU_ITEM, SETTINGS_TAB, SETTINGS_TEST), [],
                [MAIN_A, SETTINGS_TEST], ["main", "settings"], {PILOT_RUN, PILOT_KEY}, SETTINGS_TEST),
            "a sheet's button by the button that shows the sheet": (
                earlier(*[n for n in INVENTORY if n != SHEET_OK]), [MAIN_A, MAIN_B, SETTINGS_KEY], [MAIN_A, MAIN_B],
                ["main"], {SHEET_OK}, MAIN_B),
            "no way known": ({"runs": 1, "actions": {n: {"runs": 1} for n in INVENTORY if n != MENU_ITEM}},
                             [n for n in INVENTORY if n != MENU_ITEM], [MAIN_A], ["main"], set(), None),
            "everything run": (earlier(), INVENTORY, [MAIN_A, MAIN_B], ["main"], set(), None),
            "no record: every one is new": ({}, [], [MAIN_A, SETTINGS_KEY], ["main"], {MAIN_A, SETTINGS_KEY}, None),
            "a way that goes round": (dict(earlier(*[n for n in INVENTORY if n != SHEET_OK]),
                                           reveal={SHEET_OK: MAIN_B, MAIN_B: SHEET_OK}),
                                      [n for n in INVENTORY if n != SHEET_OK], [MAIN_A], ["main"], set(), None),
        }
        for case, (record, done, offer, open_kinds, goals, step) in rows.items():
            with self.subTest(case):
                reach = soak.Reach(record)
                picked = set()
                for seed in range(20):
                    way = reach.pick(random.Random(seed), INVENTORY, collections.Counter(done), set(offer),
                                     set(open_kinds))
                    if not goals:
                        self.assertIsNone(way)
                        continue
                    self.assertIn(way[0][0], goals)
                    self.assertEqual(way[-1][0], step or way[0][0])
                    self.assertIn(way[-1][0], offer)
                    picked.add(way[0][0])
                # The draw among the goals is the seed's: each of them comes in time.
                self.assertEqual(picked, goals)

    def test_pick_goes_through(self):
        # (run in this run, on offer, of them in a menu or sheet on top, windows open, windows
        # opened in this run, the goals that may be picked, the step run for them)
        rows = {
            "a sheet that opened is gone through first": (
                [], [MAIN_A, SETTINGS_KEY, SHEET_OK], [SHEET_OK], ["main"], ["main"], {SHEET_OK}, None),
            "a window not yet opened before what is on offer": (
                [], [MAIN_A, MAIN_B, SETTINGS_KEY], [], ["main"], ["main"],
                {SETTINGS_TAB, SETTINGS_TEST, PILOT_RUN, PILOT_KEY}, SETTINGS_KEY),
            "the app's menus: a menu's item by the menu, the menu by the menu button": (
                [MAIN_A, MAIN_B, SHEET_OK, MENU_ITEM, YEARS_KEY, soak.APP_MENU_BUTTON], [MAIN_A, soak.APP_MENU_BUTTON], [], ["main", "settings",
                                                                                            "vibePilot"],
                ["main", "settings", "vibePilot"], {YEARS_ITEM, LIBRARY_MENU}, soak.APP_MENU_BUTTON),
            "a window opened from the app's menus": (
                [MAIN_A, MAIN_B, SHEET_OK, MENU_ITEM, soak.APP_MENU_BUTTON, LIBRARY_MENU], [MAIN_A, YEARS_ITEM],
                [YEARS_ITEM], ["main", "settings", "vibePilot"], ["main", "settings", "vibePilot"], {YEARS_ITEM}, None),
            "Find Original Years through the app's menus": (
                INVENTORY, [MAIN_A, soak.APP_MENU_BUTTON], [], ["main"], ["main", "settings", "vibePilot"],
                {YEARS_KEY}, soak.APP_MENU_BUTTON),
        }
        known = INVENTORY + [LIBRARY_MENU, YEARS_ITEM, YEARS_KEY]
        for case, (done, offer, over, open_kinds, opened, goals, step) in rows.items():
            with self.subTest(case):
                reach = soak.Reach()
                picked = set()
                for seed in range(20):
                    ran = collections.Counter(done)
                    if case.startswith("Find"):
                        ran.update([LIBRARY_MENU, YEARS_ITEM])
                    way = reach.pick(random.Random(seed), known, ran, set(offer), set(open_kinds), set(over),
                                     set(opened))
                    self.assertIn(way[0][0], goals)
                    self.assertEqual(way[-1][0], step or way[0][0])
                    picked.add(way[0][0])
                self.assertEqual(picked, goals)

    def test_a_way_is_kept_to(self):
        # Once the menu button led on, the next step goes on to the Library menu, though other
        # actions are on offer now.
        reach = soak.Reach()
        known = [MAIN_A, soak.APP_MENU_BUTTON, LIBRARY_MENU, YEARS_ITEM, YEARS_KEY]
        done = collections.Counter([MAIN_A, soak.APP_MENU_BUTTON, LIBRARY_MENU, YEARS_ITEM])
        way = reach.pick(random.Random(3), known, done, {MAIN_A, soak.APP_MENU_BUTTON}, {"main"}, set(), {"main",
                                                                                                          "years"})
        self.assertEqual(way, [(YEARS_KEY, "window"), (YEARS_ITEM, "reveal"), (LIBRARY_MENU, "reveal"),
                               (soak.APP_MENU_BUTTON, "")])
        self.assertTrue(reach.followed(way, done, {LIBRARY_MENU, "main: menu item \u201CSong\u201D"}, {"main"}))
        offer = {LIBRARY_MENU, "main: menu item \u201CSong\u201D", "main: key Tab"}
        for seed in range(10):
            self.assertEqual(reach.pick(random.Random(seed), known + list(offer), done, offer, {"main"}, set(),
                                        {"main", "years"})[-1], (LIBRARY_MENU, ""))

    def test_a_name_of_the_filters_by_its_sheet(self):
        # The sheet of a group's names opens by its Edit button; the Edit button of another
        # group that did not bring the name on offer is kept as the way, for a while not taken.
        hide = "main: check box \u201CHide Aggressive\u201D"
        reach = soak.Reach(known=[hide, MAIN_A])
        done = collections.Counter([MAIN_A, soak.NAMES_EDIT])
        way = reach.pick(random.Random(1), [hide, MAIN_A], done, {MAIN_A, soak.NAMES_EDIT}, {"main"})
        self.assertEqual(way, [(hide, "reveal"), (soak.NAMES_EDIT, "")])
        self.assertFalse(reach.followed(way, done, {"main: check box \u201CHide Rock\u201D"}, {"main"}))
        self.assertEqual(reach.reveal[hide], soak.NAMES_EDIT)
        self.assertIsNone(reach.pick(random.Random(1), [hide, MAIN_A], done, {MAIN_A, soak.NAMES_EDIT}, {"main"}))

    def test_the_inventory_first(self):
        # A name seen only in this run (a filter name hidden, now to be shown) waits until
        # the inventory's actions on offer or within reach have run.
        shown = "main: check box \u201CShow Workout\u201D"
        reach = soak.Reach()
        for seed in range(10):
            way = reach.pick(random.Random(seed), INVENTORY + [shown], collections.Counter([MAIN_A]),
                             {MAIN_A, MAIN_B, shown}, {"main"}, set(), {"main"}, set(INVENTORY))
            self.assertNotEqual(way[0][0], shown)
        way = reach.pick(random.Random(1), INVENTORY + [shown], collections.Counter(INVENTORY),
                         {MAIN_A, MAIN_B, shown}, {"main"}, set(), {"main"}, set(INVENTORY))
        self.assertEqual(way, [(shown, "")])

    def test_a_way_that_fails(self):
        reach = soak.Reach(earlier(MAIN_A, MAIN_B, SETTINGS_KEY, SHEET_OK, MENU_ITEM, SETTINGS_TAB))
        offer, open_kinds = {MAIN_A, SETTINGS_TEST}, {"main", "settings"}
        done = {MAIN_A: 1, SETTINGS_TEST: 1, SETTINGS_KEY: 1}
        way = reach.pick(random.Random(1), [PILOT_RUN], done, offer, open_kinds)
        self.assertEqual(way, [(PILOT_RUN, "window"), (SETTINGS_TEST, "")])
        # The button did not open the window: the way it is known by from the start is kept,
        # and not taken for a while.
        self.assertFalse(reach.followed(way, done, set(), open_kinds))
        self.assertEqual(reach.openers["vibePilot"], SETTINGS_TEST)
        self.assertIsNone(reach.pick(random.Random(1), [PILOT_RUN], done, offer, open_kinds))
        # A way learned that did not bring its control on offer is forgotten.
        ran = dict(done, **{MAIN_B: 1})
        way = reach.pick(random.Random(1), [SHEET_OK], ran, {MAIN_B}, {"main"})
        self.assertEqual(way, [(SHEET_OK, "reveal"), (MAIN_B, "")])
        self.assertFalse(reach.followed(way, ran, {MAIN_B}, {"main"}))
        self.assertNotIn(SHEET_OK, reach.reveal)
        # A shortcut that did not open its window is kept, and not taken for a while.
        way = reach.pick(random.Random(1), [SETTINGS_TAB], done, {SETTINGS_KEY}, {"main"})
        self.assertEqual(way, [(SETTINGS_TAB, "window"), (SETTINGS_KEY, "")])
        self.assertFalse(reach.followed(way, done, set(), {"main"}))
        self.assertEqual(reach.openers["settings"], SETTINGS_KEY)
        self.assertIsNone(reach.pick(random.Random(1), [SETTINGS_TAB], done, {SETTINGS_KEY}, {"main"}))
        reach.clock += 100
        self.assertEqual(reach.pick(random.Random(1), [SETTINGS_TAB], done, {SETTINGS_KEY}, {"main"}), way)
        # A way that led on.
        self.assertTrue(reach.followed(way, done, set(), {"main", "settings"}))
        # A name's menu run for itself that never opens is left after three tries.
        context = "main: menu opened by Menu"
        for _ in range(soak.Reach.TRIES):
            self.assertEqual(reach.pick(random.Random(1), [context], done, {context}, {"main"}), [(context, "")])
            self.assertFalse(reach.followed([(context, "")], done, set(), {"main"}))
        self.assertIsNone(reach.pick(random.Random(1), [context], done, {context}, {"main"}))

    def test_learn(self):
        reach = soak.Reach()
        reach.learn({MAIN_A, MAIN_B}, {MAIN_A, SHEET_OK, MENU_ITEM, "main: key Tab"}, MAIN_B)
        learned = lambda: {n: s for n, s in reach.reveal.items() if n not in soak.FIRST_REVEALS}  # noqa: E731
        self.assertEqual(learned(), {SHEET_OK: MAIN_B, MENU_ITEM: MAIN_B})
        # What came with no one action before it teaches nothing; a way known is kept.
        reach.learn(set(), {PILOT_RUN}, None)
        reach.learn(set(), {SHEET_OK}, MAIN_A)
        self.assertEqual(learned(), {SHEET_OK: MAIN_B, MENU_ITEM: MAIN_B})
        reach.learn_window("vibePilot", SETTINGS_TEST)
        reach.learn_window("settings", "settings: key Tab")
        self.assertEqual(reach.openers["vibePilot"], SETTINGS_TEST)
        self.assertEqual(reach.openers["settings"], SETTINGS_KEY)

    def test_record_and_reasons(self):
        reach = soak.Reach(earlier(MAIN_A))
        reach.places[SHEET_OK] = "main \u203A dialog of \u201COK\u201D"
        reach.learn_window("vibePilot", SETTINGS_TEST)
        done = collections.Counter({MAIN_B: 2, SETTINGS_KEY: 1})
        record = reach.record(done, {MAIN_B, SHEET_OK, SETTINGS_KEY})
        later = soak.Reach(record)
        self.assertEqual([later.ran_before(n) for n in (MAIN_A, MAIN_B, SHEET_OK)], [True, True, False])
        self.assertEqual(later.openers["vibePilot"], SETTINGS_TEST)
        self.assertEqual(later.places[SHEET_OK], "main \u203A dialog of \u201COK\u201D")
        self.assertEqual(later.reach_by_place(INVENTORY, done), [
            ("main", 2, 5, 3), ("settings", 0, 2, 0), ("vibePilot", 0, 2, 0),
            ("main \u203A dialog of \u201COK\u201D", 0, 1, 0)])
        reasons = later.out_of_reach(INVENTORY, done, {SHEET_OK: 3}, {"main", "settings"})
        self.assertEqual(reasons[SHEET_OK], "on offer 3 times, not run in the time")
        self.assertIn("it needs a state this run did not reach", reasons[MAIN_A])
        self.assertIn("or the demo never has", reasons[MENU_ITEM])
        self.assertIn(f"it opens by {SETTINGS_TEST}", reasons[PILOT_RUN])
        self.assertNotIn(MAIN_B, reasons)


if __name__ == "__main__":
    unittest.main()
