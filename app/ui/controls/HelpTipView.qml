import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tavorin.Ui

// The window's tooltip: below the hovered control (above it near the bottom edge),
// kept inside the window, wrapping long help texts. The bubble lies in the window's
// popup layer above every popup, so the tip of a control inside a popover or sheet shows
// over it; hiding this view hides the tip.
Item {
    id: view
    anchors.fill: parent
    z: 1000

    readonly property Item target: Tips.target
    // Every window has its own tooltip view; each shows only the tips of its own controls.
    readonly property bool ours: target !== null && target.Window.window === view.Window.window
    readonly property Item popupLayer: Overlay.overlay
    readonly property point anchor: {
        if (!ours || !Tips.shown || !popupLayer)
            return Qt.point(0, 0)
        const p = target.mapToItem(popupLayer, 0, 0)
        return Qt.point(p.x, p.y)
    }

    // Every window that shows tips also draws the keyboard focus ring.
    FocusRingView {}

    Rectangle {
        id: bubble
        objectName: "helpTip"
        // In the layer only while it shows: an empty layer steps out of the way.
        readonly property bool showing: Tips.shown && view.ours && view.visible
        parent: showing && view.popupLayer ? view.popupLayer : view
        // Above every popup of the layer (their z is small).
        z: 1000000
        visible: showing
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
        width: Math.min(label.implicitWidth, 340) + 16
        height: label.implicitHeight + 10
        radius: 6
        color: "#2b2c31"
        border.color: Theme.controlBorder
        border.width: 1
        readonly property real areaWidth: parent ? parent.width : view.width
        readonly property real areaHeight: parent ? parent.height : view.height
        x: Math.max(6, Math.min(view.anchor.x, areaWidth - width - 6))
        y: {
            const h = view.target ? view.target.height : 0
            const below = view.anchor.y + h + 6
            return below + height > areaHeight - 6 ? Math.max(6, view.anchor.y - height - 6) : below
        }

        Text {
            id: label
            x: 8
            y: 5
            width: Math.min(implicitWidth, 340)
            text: Tips.text
            // Tips carry outside words (the language model's reasons, song names): never markup.
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
}
