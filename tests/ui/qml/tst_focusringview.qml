import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import Tavorin.Ui

// The window's focus ring: shown around a control reached by Tab, and let go quietly when
// the window loses the focus while the ring shows.
Item {
    id: root
    width: 400
    height: 200

    FocusRingView { id: rings }
    Button { id: first; objectName: "first"; x: 20; y: 20; text: "First"; focusPolicy: Qt.StrongFocus }
    Button { id: second; objectName: "second"; x: 140; y: 20; text: "Second"; focusPolicy: Qt.StrongFocus }
    // Not a control: its ring follows the last key or click.
    TextField { id: field; x: 20; y: 80; width: 200; activeFocusOnTab: true }

    Window {
        id: other
        width: 120
        height: 80
    }

    TestCase {
        name: "FocusRingView"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
            root.Window.window.requestActivate()
            tryVerify(() => root.Window.active)
        }
        function cleanup() { other.close() }

        function test_ringFollowsTabAndGoesWithTheFocus() {
            first.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            tryCompare(rings, "shown", true)
            compare(rings.target, second)
            const ring = findChild(rings.popupLayer, "windowFocusRing")
            verify(ring && ring.visible)
            const inLayer = second.mapToItem(rings.popupLayer, 0, 0)
            const ringInLayer = ring.mapToItem(rings.popupLayer, 0, 0)
            verify(ringInLayer.x < inLayer.x && ringInLayer.x + ring.width > inLayer.x + second.width)

            // Another window takes the focus: this window has no focus item any more.
            other.show()
            other.requestActivate()
            tryCompare(rings, "target", null)
            tryCompare(rings, "shown", false)
        }

        // The same for an item that is no control: the ring shows after Tab, and goes
        // quietly when the window loses the focus.
        function test_fieldRingGoesWithTheWindowsFocus() {
            second.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            tryCompare(rings, "target", field)
            tryCompare(rings, "shown", true)
            other.show()
            other.requestActivate()
            tryCompare(rings, "target", null)
            tryCompare(rings, "shown", false)
        }
    }
}
