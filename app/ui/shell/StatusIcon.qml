import QtQuick
import Tavorin.Ui

// The status symbol: a glowing badge, or a turning gradient arc for work in progress
// (with sparkles for a Guru list).
Item {
    id: icon
    property string kind: "info"
    readonly property bool busy: CapsuleLooks.isBusy(kind)
    readonly property color colour: CapsuleLooks.kindColour(kind)

    implicitWidth: 28
    implicitHeight: 28
    Accessible.ignored: true

    Rectangle {
        visible: !icon.busy
        anchors.fill: parent
        radius: 14
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(icon.colour, 1.2) }
            GradientStop { position: 1; color: icon.colour }
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: CapsuleLooks.badgeSymbol(icon.kind)
            size: 12
            font.weight: Font.Black
            color: "white"
        }
    }

    Item {
        visible: icon.busy
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: "transparent"
            border.width: 3
            border.color: Theme.alpha("white", 0.1)
        }
        Canvas {
            id: arc
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const g = ctx.createLinearGradient(0, 0, 28, 28)
                g.addColorStop(0, Qt.rgba(94 / 255, 92 / 255, 230 / 255, 1))
                g.addColorStop(0.5, Theme.purple)
                g.addColorStop(1, Qt.rgba(1, 55 / 255, 95 / 255, 1))
                ctx.strokeStyle = g
                ctx.lineWidth = 3
                ctx.lineCap = "round"
                ctx.beginPath()
                ctx.arc(14, 14, 12.5, -Math.PI / 2, -Math.PI / 2 + 0.7 * 2 * Math.PI)
                ctx.stroke()
            }
            // With the desktop's reduce-motion switch on, the arc stands at its start.
            RotationAnimation on rotation {
                running: icon.busy && icon.visible && !Motion.reduceMotion
                onRunningChanged: if (!running) arc.rotation = 0
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
            }
        }
        SymbolIcon {
            visible: icon.kind === "guru"
            anchors.centerIn: parent
            name: "sparkles"
            size: 10
            font.bold: true
            color: Theme.purple
        }
    }
}
