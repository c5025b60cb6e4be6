import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tavorin.Ui

// The window's keyboard focus ring: an outline in the accent colour around the item that
// holds the focus, while the keyboard moves it (a control's visual focus, or Tab pressed
// since the last click), for every control of the window, ours and Qt's alike. A control
// whose own FocusRing shows keeps it. Like the tooltip, the ring lies in the window's
// popup layer while it shows, so it is seen over sheets and popovers too; it is cut to the
// scrolling views that hold the control, so a control scrolled away draws none over what
// lies around them. A control that takes the focus is scrolled into view with its ring.
Item {
    id: view
    anchors.fill: parent

    // The item that holds the window's focus. Set from the window's focus signal rather than
    // bound to it: revealing the target scrolls its lists, and a list that reuses a row for
    // that can move the focus again before the ring has taken up the last move. A binding
    // would be re-entered then (a loop); the signal simply comes again with the newer item.
    property Item target: null
    function follow() {
        const focused = Window.activeFocusItem
        if (target !== focused)
            target = focused
    }
    Component.onCompleted: follow()
    Connections {
        target: view.Window
        function onActiveFocusItemChanged() { view.follow() }
        function onWindowChanged() { view.follow() }
    }
    readonly property Item popupLayer: Overlay.overlay
    // While the keys are in use every focused item shows the ring; a control reached by the
    // keyboard keeps it after a click elsewhere. A window's or a sheet's whole inside is no
    // place for a ring.
    readonly property bool byKeyboard: {
        if (!target || !target.visible || FocusRings.wholeInside(target))
            return false
        return FocusRings.byKeyboard || target.visualFocus === true
    }
    readonly property Item ownRing: target ? FocusRings.ownRing(target) : null
    readonly property bool shown: byKeyboard && view.visible && popupLayer !== null && target.width > 0
                                  && target.height > 0 && !(ownRing && ownRing.visible)
    // The target's place in the popup layer, read again while the ring shows, since a
    // list scrolling or a sheet sliding moves the target without changing its own x and y.
    property rect area: Qt.rect(0, 0, 0, 0)
    // Where in the popup layer the target can be seen (the scrolling views that hold it).
    property rect seen: Qt.rect(0, 0, 0, 0)

    function place() {
        // The focus can move away (target null) before `shown` is read again.
        if (!shown || !target || !popupLayer)
            return
        const p = target.mapToItem(popupLayer, 0, 0)
        if (p.x !== area.x || p.y !== area.y || target.width !== area.width || target.height !== area.height)
            area = Qt.rect(p.x, p.y, target.width, target.height)
        const v = FocusRings.viewportOf(target, popupLayer)
        if (v.x !== seen.x || v.y !== seen.y || v.width !== seen.width || v.height !== seen.height)
            seen = v
    }
    onShownChanged: place()
    onTargetChanged: {
        FocusRings.reveal(target)
        place()
    }
    Connections {
        target: view.target
        function onWidthChanged() { view.place() }
        function onHeightChanged() { view.place() }
        function onXChanged() { view.place() }
        function onYChanged() { view.place() }
    }
    Timer {
        interval: 120
        repeat: true
        running: view.shown
        onTriggered: view.place()
    }

    // The ring's window onto the popup layer: the views that hold the target, and the
    // ring's own width around them.
    Item {
        id: cut
        parent: view.shown ? view.popupLayer : view
        // Over the window's popups, under its tooltip.
        z: 999999
        visible: view.shown
        // Drawn only: the pointer and the wheel go through to what lies under it (over a
        // modal sheet, the popup layer would take them as falling outside the sheet).
        enabled: false
        clip: true
        readonly property real edge: ring.gap + ring.border.width
        x: view.seen.x - edge
        y: view.seen.y - edge
        width: view.seen.width + 2 * edge
        height: view.seen.height + 2 * edge

        Rectangle {
            id: ring
            objectName: "windowFocusRing"
            visible: view.shown
            readonly property real gap: 3
            x: view.area.x - gap - cut.x
            y: view.area.y - gap - cut.y
            width: view.area.width + 2 * gap
            height: view.area.height + 2 * gap
            radius: {
                const t = view.target
                const inner = t && t.background && t.background.radius !== undefined ? t.background.radius : 4
                return Math.min(height / 2, inner + gap)
            }
            color: "transparent"
            border.width: 2
            border.color: Theme.blue
        }
    }
}
