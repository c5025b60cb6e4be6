import QtQuick
import QtQuick.Window
import Tavorin.Ui

// The window's tooltip: below the hovered control (above it near the bottom edge),
// kept inside the window, wrapping long help texts.
Item {
    id: view
    anchors.fill: parent
    z: 1000

    readonly property Item target: Tips.target
    // Every window has its own tooltip view; each shows only the tips of its own controls.
    readonly property bool ours: target !== null && target.Window.window === view.Window.window
    readonly property point anchor: {
        if (!ours || !Tips.shown)
            return Qt.point(0, 0)
        const p = target.mapToItem(view, 0, 0)
        return Qt.point(p.x, p.y)
    }

    Rectangle {
        id: bubble
        visible: Tips.shown && view.ours
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
        width: Math.min(label.implicitWidth, 340) + 16
        height: label.implicitHeight + 10
        radius: 6
        color: "#2b2c31"
        border.color: Theme.controlBorder
        border.width: 1
        x: Math.max(6, Math.min(view.anchor.x, view.width - width - 6))
        y: {
            const h = view.target ? view.target.height : 0
            const below = view.anchor.y + h + 6
            return below + height > view.height - 6 ? Math.max(6, view.anchor.y - height - 6) : below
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
