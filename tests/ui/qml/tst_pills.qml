import QtQuick
import QtTest
import Tavorin.Ui

// Pills, chips, picks, toggles and the flow layout that wraps them.
Item {
    id: root
    width: 600
    height: 400

    Component { id: triPill; TriPill {} }
    Component { id: filterChip; FilterChip {} }
    Component { id: quickPick; QuickPick {} }
    Component { id: pillToggle; PillToggle {} }
    Component { id: pillMenu; PillMenu { symbol: "arrow.up.arrow.down"; title: "Sort"; ThemedMenuItem { text: "A–Z" } } }
    Component {
        id: flow
        FlowLayout {
            spacing: 6
            lineSpacing: 4
            Rectangle { width: 100; height: 20 }
            Rectangle { width: 100; height: 30 }
            Rectangle { width: 100; height: 10 }
        }
    }

    TestCase {
        name: "Pills"
        when: windowShown

        function init() { failOnWarning(/.?/) }

        function test_triPillLooks_data() {
            return [
                { tag: "off", state: PillState.Off, icon: "", struck: false, fill: Theme.control, border: Theme.controlBorder },
                { tag: "include", state: PillState.Include, icon: "checkmark", struck: false, fill: Theme.alpha(Theme.green, 0.16), border: Theme.green },
                { tag: "exclude", state: PillState.Exclude, icon: "minus", struck: true, fill: Theme.alpha(Theme.red, 0.12), border: Theme.red },
                { tag: "suggested", state: PillState.Suggested, icon: "sparkles", struck: false, fill: Theme.alpha(Theme.orange, 0.16), border: Theme.orange },
            ]
        }
        function test_triPillLooks(data) {
            const pill = createTemporaryObject(triPill, root, { title: "Rock", pillState: data.state })
            verify(pill)
            compare(pill.look.icon, data.icon)
            compare(pill.look.struck, data.struck)
            compare(pill.look.fill, data.fill)
            compare(pill.look.border, data.border)
            compare(pill.height, 32)
        }

        function test_triPillSizesAndCount_data() {
            return [
                { tag: "regular", compact: false, height: 32, count: undefined, countShown: false },
                { tag: "compact", compact: true, height: 24, count: undefined, countShown: false },
                { tag: "zero count", compact: false, height: 32, count: 0, countShown: true },
                { tag: "grouped count", compact: false, height: 32, count: 1234, countShown: true },
            ]
        }
        function test_triPillSizesAndCount(data) {
            const pill = createTemporaryObject(triPill, root, { title: "Jazz", compact: data.compact, count: data.count })
            compare(pill.height, data.height)
            const countText = findText(pill, Format.count(1234))
            if (data.count === 1234)
                verify(countText !== null)
            if (data.count === 0)
                verify(findText(pill, "0") !== null)
            if (!data.countShown)
                verify(findText(pill, "0") === null)
        }

        // A title longer than the room the pill is given is cut at its end inside the
        // pill, with the mark and the count kept; a short one is whole.
        function test_triPillElidesLongTitle_data() {
            return [
                { tag: "300 characters", title: "Slow ".repeat(60), cut: true },
                { tag: "300 characters with a count", title: "Slow ".repeat(60), count: 12, cut: true },
                { tag: "short", title: "Dreamy", cut: false },
            ]
        }
        function test_triPillElidesLongTitle(data) {
            const pill = createTemporaryObject(triPill, root, { title: data.title, count: data.count,
                                                               pillState: PillState.Include, maxWidth: 240 })
            const title = findChild(pill, "pillTitle")
            verify(pill.width <= 240)
            compare(title.truncated, data.cut)
            if (data.cut)
                compare(pill.width, 240)
            // All of the title lies inside the pill's padding.
            const right = title.mapToItem(pill, title.width, 0).x
            verify(right <= pill.width - pill.hpad + 0.5, right)
            verify(title.mapToItem(pill, 0, 0).x >= pill.hpad - 0.5)
        }

        function test_triPillAccent() {
            const pill = createTemporaryObject(triPill, root, { title: "Soul", pillState: PillState.Claude, accent: Theme.purple })
            compare(pill.look.fill, Theme.alpha(Theme.purple, 0.18))
            pill.pillState = PillState.Exclude
            compare(pill.look.fill, Theme.alpha(Theme.purple, 0.10))
        }

        function test_triPillClickRunsAction() {
            const pill = createTemporaryObject(triPill, root, { title: "Funk" })
            const spy = createTemporaryObject(spyComponent, root, { target: pill, signalName: "clicked" })
            mouseClick(pill)
            compare(spy.count, 1)
            compare(pill.pillState, PillState.Off) // the caller decides the state
        }

        function test_filterChip() {
            const chip = createTemporaryObject(filterChip, root, { title: "Not Jazz", color: Theme.red })
            compare(chip.height, 26)
            const spy = createTemporaryObject(spyComponent, root, { target: chip, signalName: "clicked" })
            mouseClick(chip)
            compare(spy.count, 1)
            compare(chip.Accessible.description, "Clear this filter")
        }

        function test_quickPickDoesNotFlipItself() {
            const pick = createTemporaryObject(quickPick, root, { title: "80s", isOn: false })
            mouseClick(pick)
            compare(pick.isOn, false)
            compare(pick.height, 24)
        }

        function test_pillToggleFlips() {
            const toggle = createTemporaryObject(pillToggle, root, { title: "Shuffle", isOn: false })
            mouseClick(toggle)
            compare(toggle.isOn, true)
            mouseClick(toggle)
            compare(toggle.isOn, false)
            compare(toggle.height, 36)
        }

        function test_pillMenuOpens() {
            const menu = createTemporaryObject(pillMenu, root)
            compare(menu.height, 36)
            mouseClick(menu)
            tryCompare(menu.children[menu.children.length - 1], "visible", true)
        }

        function test_flowLayout_data() {
            return [
                { tag: "wide enough", width: 320, rows: 1, height: 30 },
                { tag: "two rows", width: 210, rows: 2, height: 44 },
                { tag: "one per row", width: 100, rows: 3, height: 68 },
            ]
        }
        function test_flowLayout(data) {
            const f = createTemporaryObject(flow, root, { width: data.width })
            f.forceLayout()
            compare(f.rowCount, data.rows)
            compare(f.implicitHeight, data.height)
        }

        function test_flowLayoutCentering() {
            const f = createTemporaryObject(flow, root, { width: 400 })
            f.forceLayout()
            compare(f.children[2].y, 0)
            f.centered = true
            f.forceLayout()
            compare(f.children[2].y, 10)
            compare(f.children[0].y, 5)
        }

        function test_flowLayoutWithoutWidthIsOneRow() {
            const f = createTemporaryObject(flow, root)
            f.forceLayout()
            compare(f.rowCount, 1)
            compare(f.implicitWidth, 312)
        }

        function findText(item, text) {
            if (item.text === text && item.visible)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findText(item.children[i], text)
                if (found)
                    return found
            }
            if (item.contentItem && item.contentItem !== item) {
                const found = findText(item.contentItem, text)
                if (found)
                    return found
            }
            return null
        }
    }

    Component { id: spyComponent; SignalSpy {} }
}
