import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The blue orb that folds and unfolds the left column. It belongs to the title bar, as the
// window buttons do, and like them it is not in the Tab chain, which starts at the start
// pill; the keys fold the column with Ctrl+Shift+S.
AbstractButton {
    id: toggle
    property string help: ""

    implicitWidth: 28
    implicitHeight: 28
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: help
    HoverHelp { text: toggle.help; hovered: toggle.hovered }

    background: null
    contentItem: Item {
        Canvas {
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const g = ctx.createRadialGradient(28 * 0.35, 28 * 0.30, 1, 28 * 0.35, 28 * 0.30, 16)
                g.addColorStop(0, Qt.rgba(94 / 255, 174 / 255, 1, 1))
                g.addColorStop(0.5, Theme.blue)
                g.addColorStop(1, Qt.rgba(11 / 255, 61 / 255, 115 / 255, 1))
                ctx.fillStyle = g
                ctx.beginPath()
                ctx.arc(14, 14, 14, 0, 2 * Math.PI)
                ctx.fill()
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            color: Theme.background
        }
        opacity: toggle.pressed ? 0.75 : 1
    }
}
