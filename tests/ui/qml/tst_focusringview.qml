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

    // Ten buttons in a view that shows about two of them, in each kind of scrolling view.
    component Tall: Column {
        property alias clicks: counter.count
        QtObject { id: counter; property int count: 0 }
        Repeater {
            model: 10
            Button {
                required property int index
                objectName: "button" + index
                width: 120
                height: 40
                text: "Button " + index
                focusPolicy: Qt.StrongFocus
                onClicked: counter.count += 1
            }
        }
    }
    Component {
        id: inFlickable
        Flickable {
            x: 250; y: 20; width: 140; height: 100
            clip: true
            contentHeight: body.height
            Tall { id: body }
        }
    }
    Component {
        id: inScrollView
        ScrollView {
            x: 250; y: 20; width: 140; height: 100
            Tall {}
        }
    }
    Component {
        id: inListView
        ListView {
            x: 250; y: 20; width: 140; height: 100
            clip: true
            model: 10
            delegate: Button {
                required property int index
                objectName: "button" + index
                width: 120
                height: 40
                text: "Button " + index
                focusPolicy: Qt.StrongFocus
            }
        }
    }
    // A window's default action on Return, which a focused button keeps the key from.
    property int defaultActions: 0
    Shortcut { sequences: ["Return", "Enter"]; onActivated: root.defaultActions += 1 }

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

        function scrollerOf(item) {
            for (let p = item.parent; p; p = p.parent) {
                if (p.contentY !== undefined)
                    return p
            }
            return null
        }
        function buttonAt(view, index) {
            return view.itemAtIndex ? view.itemAtIndex(index) : findChild(view, "button" + index)
        }

        // Each button Tab reaches is scrolled into view with its ring, in every kind of
        // scrolling view; Page Down and Page Up scroll the view by a page.
        function test_focusScrolledIntoView_data() {
            return [
                { tag: "Flickable", view: inFlickable },
                { tag: "ScrollView", view: inScrollView },
                { tag: "ListView", view: inListView },
            ]
        }
        function test_focusScrolledIntoView(data) {
            const view = createTemporaryObject(data.view, root)
            waitForRendering(view)
            const first = buttonAt(view, 0)
            first.forceActiveFocus(Qt.TabFocusReason)
            const flick = scrollerOf(first)
            compare(flick.contentY, 0)
            for (let i = 1; i < 10; ++i) {
                keyClick(Qt.Key_Tab)
                const button = buttonAt(view, i)
                verify(button, "button " + i)
                tryVerify(() => button.activeFocus)
                const top = button.mapToItem(flick, 0, 0).y
                verify(top >= 0 && top + button.height <= flick.height,
                       "button " + i + " from " + top + " in a view " + flick.height + " high")
                // The ring is drawn whole: inside the view, with room around the button where
                // the content has it; the last one, flush with the content's end, at most its
                // own width past the view's edge.
                tryCompare(rings, "target", button)
                const ring = findChild(rings.popupLayer, "windowFocusRing")
                const ringTop = ring.mapToItem(flick, 0, 0).y
                const past = i === 9 ? 5 : 0
                verify(ring.visible && ringTop >= 0 && ringTop + ring.height <= flick.height + past, "ring from " + ringTop)
            }
            verify(flick.contentY > 0)
            // Back at the top: Page Down scrolls a page (less a little), and stops at the end.
            buttonAt(view, 0).forceActiveFocus(Qt.TabFocusReason)
            tryCompare(flick, "contentY", flick.originY)
            keyClick(Qt.Key_PageDown)
            tryCompare(flick, "contentY", flick.originY + 60)
            for (let turn = 0; turn < 10; ++turn)
                keyClick(Qt.Key_PageDown)
            tryCompare(flick, "contentY", flick.originY + flick.contentHeight - flick.height)
            keyClick(Qt.Key_PageUp)
            tryCompare(flick, "contentY", flick.originY + flick.contentHeight - flick.height - 60)
        }

        // A button with the keyboard focus acts on Return and Enter as on Space, and the
        // window's own Return shortcut does not fire; with no button focused, or one that
        // took the focus from a click (no ring shows), it does.
        function test_returnClicksTheFocusedButton() {
            const view = createTemporaryObject(inFlickable, root)
            const button = findChild(view, "button0")
            const body = button.parent
            button.forceActiveFocus(Qt.TabFocusReason)
            root.defaultActions = 0
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)
            keyClick(Qt.Key_Space)
            compare(body.clicks, 3)
            compare(root.defaultActions, 0)
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(body.clicks, 3)
            compare(root.defaultActions, 1)
            mouseClick(button)
            compare(body.clicks, 4)
            verify(button.activeFocus && !button.visualFocus)
            keyClick(Qt.Key_Return)
            compare(body.clicks, 4)
            compare(root.defaultActions, 2)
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
