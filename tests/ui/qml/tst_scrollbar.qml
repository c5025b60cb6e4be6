import QtQuick
import QtQuick.Controls
import QtTest
import Tavorin.Ui

// The lists' scroll bar on the window's background: its handle stands out from the
// background while it shows, and held for a drag it is drawn at least as bright as when it
// only shows, never darker.
Item {
    id: root
    width: 300
    height: 300
    Rectangle { anchors.fill: parent; color: Theme.background }

    Component {
        id: listOf
        Flickable {
            anchors.fill: parent
            contentHeight: 2000
            // Shown all the time, as while the list moves or the pointer is over the bar.
            ScrollBar.vertical: ThemedScrollBar { objectName: "bar"; policy: ScrollBar.AlwaysOn }
        }
    }

    TestCase {
        name: "ThemedScrollBar"
        when: windowShown

        function init() { failOnWarning(/.?/) }

        function channel(c) { return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4) }
        function luminance(c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b) }
        // The handle as drawn: its colour at its opacity over the background.
        function drawn(handle) {
            const o = handle.opacity * handle.color.a
            const bg = Theme.background
            return Qt.rgba(handle.color.r * o + bg.r * (1 - o), handle.color.g * o + bg.g * (1 - o),
                           handle.color.b * o + bg.b * (1 - o), 1)
        }
        function contrast(a, b) {
            const la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }

        function test_handleStandsOut() {
            const list = createTemporaryObject(listOf, root)
            const bar = findChild(list, "bar")
            const handle = bar.contentItem
            // Shown.
            tryCompare(handle, "opacity", 0.75)
            const shown = drawn(handle)
            // Held.
            mousePress(bar, bar.width / 2, handle.y + handle.height / 2)
            tryCompare(bar, "pressed", true)
            tryCompare(handle, "opacity", 0.75)
            const held = drawn(handle)
            const heldContrast = contrast(held, Theme.background)
            verify(heldContrast >= 3, "held handle " + held + " on " + Theme.background + ": contrast " + heldContrast.toFixed(2))
            verify(contrast(shown, Theme.background) >= 3, "shown handle " + shown)
            verify(luminance(held) >= luminance(shown), "held " + held + " darker than shown " + shown)
            mouseMove(bar, bar.width / 2, handle.y + handle.height / 2 + 40)
            mouseRelease(bar, bar.width / 2, handle.y + handle.height / 2)
            tryCompare(bar, "pressed", false)
        }
    }
}
