import QtQuick
import QtQuick.Controls
import QtTest
import Tavorin.Ui

// The pointer pin of a bar: it holds what the bar binds through it while the pointer
// rests, and a release lets the bar take its layout as it is once laid out, a Row's
// measured width included.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: barComponent
        Item {
            id: bar
            width: 400
            height: 60
            // A part that should show: it waits while the pin holds.
            property bool wanted: false
            readonly property alias row: row
            readonly property alias pin: pin
            HoverHandler { id: pointer }
            BarPin { id: pin; pointer: pointer }
            property bool secondShown
            Binding on secondShown {
                when: !pin.holding
                value: bar.wanted
                restoreMode: Binding.RestoreNone
            }
            // What the bar reads from the row's measured width.
            property real heldWidth
            Binding on heldWidth {
                when: !pin.holding
                value: row.implicitWidth
                restoreMode: Binding.RestoreNone
            }
            Row {
                id: row
                Rectangle { width: 100; height: 40; color: "grey" }
                Rectangle { width: 60; height: 40; color: "grey"; visible: bar.secondShown }
            }
        }
    }

    // A sheet over the whole window, as a confirmation comes over a bar.
    Component {
        id: sheetComponent
        Popup {
            parent: Overlay.overlay
            modal: true
            x: 0
            y: 0
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "BarPin"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function test_releaseTakesTheMeasuredWidth() {
            const bar = createTemporaryObject(barComponent, root)
            waitForRendering(bar)
            // The pointer comes over the bar and moves on it: it rests at its last place.
            mouseMove(bar, 20, 20)
            mouseMove(bar, 40, 20)
            tryCompare(bar.pin, "holding", true)
            compare(bar.heldWidth, 100)
            // The part that should show waits while the pointer rests.
            bar.wanted = true
            wait(50) // a change that should wait has its chance to show
            compare(bar.secondShown, false)
            compare(bar.heldWidth, 100)
            // The pointer moves on: the part shows, and what the bar holds again is the
            // row's width with it.
            mouseMove(bar, 60, 20)
            tryCompare(bar, "secondShown", true)
            tryCompare(bar.row, "implicitWidth", 160)
            tryCompare(bar.pin, "holding", true)
            wait(50) // a width held too early has its chance to be overwritten
            compare(bar.heldWidth, 160)
        }

        // The bar holds from the moment the hand brings the pointer over it, however it
        // comes: by one move, by an enter with no move (a flick, a busy machine merging the
        // moves), or, where the bar came under the still pointer (which holds nothing), by
        // the press. What the click then changes waits while the pointer rests.
        function test_theHandBringsThePointer_data() {
            return [{ tag: "one move, then a press", arrival: "move" },
                    { tag: "an enter with no move, then a press", arrival: "enter" },
                    { tag: "the bar comes under the still pointer, then a press", arrival: "bar" }]
        }
        function test_theHandBringsThePointer(data) {
            // The pointer somewhere else first: the hand brings it from there.
            mouseMove(root, 200, 150)
            if (data.arrival === "bar")
                mouseMove(root, 40, 20)
            const bar = createTemporaryObject(barComponent, root)
            waitForRendering(bar)
            if (data.arrival === "move") {
                mouseMove(bar, 40, 20)
            } else if (data.arrival === "enter") {
                // The window has had the pointer before (its first enter is its opening
                // under the pointer); it leaves, and comes back over the bar.
                testPointer.enter(bar.Window.window, root.mapToItem(null, 200, 150))
                testPointer.enter(bar.Window.window, bar.mapToItem(null, 40, 20))
            } else {
                // Come under the pointer with no move of the hand, the bar holds nothing.
                tryCompare(bar.pin.pointer, "hovered", true)
                bar.wanted = true
                tryCompare(bar, "secondShown", true)
                bar.wanted = false
                tryCompare(bar, "secondShown", false)
                tryCompare(bar.row, "implicitWidth", 100)
                waitForRendering(bar)
            }
            compare(bar.pin.pointer.hovered, true)
            mouseClick(bar, 40, 20)
            compare(bar.pin.holding, true)
            bar.wanted = true
            wait(50) // a change that should wait has its chance to show
            compare(bar.secondShown, false)
            compare(bar.heldWidth, 100)
            // The pointer moves on: the bar takes its layout.
            mouseMove(bar, 60, 20)
            tryCompare(bar, "secondShown", true)
            tryCompare(bar.pin, "holding", true)
        }

        // A hand that leaves the bar lets it go at once, whatever the bar last saw of it.
        function test_theHandLeaves() {
            const bar = createTemporaryObject(barComponent, root)
            waitForRendering(bar)
            mouseMove(bar, 20, 20)
            mouseMove(bar, 40, 20)
            tryCompare(bar.pin, "holding", true)
            mouseMove(root, 200, 150)
            tryCompare(bar.pin.pointer, "hovered", false)
            compare(bar.pin.holding, false)
            bar.wanted = true
            tryCompare(bar, "secondShown", true)
        }

        // A sheet that comes over the bar while the pointer rests on it takes the pointer
        // from the bar, not the hand from where it rests: the bar holds while the sheet shows
        // and after it went by a key, until the hand moves; a hand that moves while the sheet
        // shows lets the bar go.
        function test_aSheetOverTheRestingPointer_data() {
            return [{ tag: "the sheet answered by a key", moveOnSheet: false },
                    { tag: "the hand moves onto the sheet", moveOnSheet: true }]
        }
        function test_aSheetOverTheRestingPointer(data) {
            const bar = createTemporaryObject(barComponent, root)
            waitForRendering(bar)
            mouseMove(bar, 20, 20)
            mouseMove(bar, 40, 20)
            tryCompare(bar.pin, "holding", true)
            const sheet = createTemporaryObject(sheetComponent, root)
            sheet.open()
            tryCompare(sheet, "opened", true)
            // The pointer where it was, the sheet now over it: the bar loses the pointer.
            mouseMove(bar, 40, 20)
            tryCompare(bar.pin.pointer, "hovered", false)
            if (data.moveOnSheet) {
                mouseMove(root, 300, 150)
                bar.wanted = true
                tryCompare(bar, "secondShown", true)
                sheet.close()
                tryCompare(sheet, "visible", false)
                return
            }
            // The change the sheet's answer brings waits while the hand rests.
            bar.wanted = true
            wait(50) // a change that should wait has its chance to show
            compare(bar.secondShown, false)
            sheet.close()
            tryCompare(sheet, "visible", false)
            mouseMove(bar, 40, 20)
            tryCompare(bar.pin.pointer, "hovered", true)
            wait(50) // the held change has its chance to show, which it should not
            compare(bar.secondShown, false)
            compare(bar.heldWidth, 100)
            // The hand moves on: the bar takes its layout.
            mouseMove(bar, 60, 20)
            tryCompare(bar, "secondShown", true)
        }
    }
}
