import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tavorin.Ui

// The window's keyboard focus ring: an outline in the accent colour around the item that
// holds the focus, while the keyboard moves it (a control's visual focus, or Tab pressed
// since the last click), for every control of the window, ours and Qt's alike. A control
// whose own FocusRing shows keeps it. Like the tooltip, the ring lies in the window's
// popup layer while it shows, so it is seen over sheets and popovers too.
Item {
    id: view
    anchors.fill: parent

    readonly property Item target: Window.activeFocusItem
    readonly property Item popupLayer: Overlay.overlay
    // Controls say whether their focus came from the keyboard; other items (a text field,
    // an item that takes Tab) follow the last key or click.
    readonly property bool byKeyboard: {
        if (!target || !target.visible || target === Window.contentItem)
            return false
        if (target.visualFocus !== undefined)
            return target.visualFocus
        return FocusRings.byKeyboard
    }
    readonly property Item ownRing: target ? FocusRings.ownRing(target) : null
    readonly property bool shown: byKeyboard && view.visible && popupLayer !== null && target.width > 0
                                  && target.height > 0 && !(ownRing && ownRing.visible)
    // The target's place in the popup layer, read again while the ring shows, since a
    // list scrolling or a sheet sliding moves the target without changing its own x and y.
    property rect area: Qt.rect(0, 0, 0, 0)

    function place() {
        // The focus can move away (target null) before `shown` is read again.
        if (!shown || !target || !popupLayer)
            return
        const p = target.mapToItem(popupLayer, 0, 0)
        if (p.x !== area.x || p.y !== area.y || target.width !== area.width || target.height !== area.height)
            area = Qt.rect(p.x, p.y, target.width, target.height)
    }
    onShownChanged: place()
    onTargetChanged: place()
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

    Rectangle {
        id: ring
        objectName: "windowFocusRing"
        parent: view.shown ? view.popupLayer : view
        // Over the window's popups, under its tooltip.
        z: 999999
        visible: view.shown
        readonly property real gap: 3
        x: view.area.x - gap
        y: view.area.y - gap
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
