import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Tavorin.Ui

// The round preview button of a card: play, or stop with the clip's progress as a ring.
AbstractButton {
    id: button
    property bool playing: false
    property real progress: 0
    property bool ring: true
    property real symbolSize: 18

    hoverEnabled: true
    HoverHelp { text: button.playing ? "Stop the preview" : "Play a 30-second preview (pauses Music)"; hovered: button.hovered && button.ring }
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0.12, 0.12, 0.14, button.hovered ? 0.82 : 0.7)
        border.width: 1
        border.color: Theme.alpha("white", 0.12)
    }
    contentItem: Item {
        Shape {
            anchors.fill: parent
            visible: button.ring && button.playing
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeWidth: 3
                strokeColor: Qt.rgba(191 / 255, 90 / 255, 242 / 255, 1)
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: button.width / 2
                    centerY: button.height / 2
                    radiusX: button.width / 2 - 1.5
                    radiusY: button.height / 2 - 1.5
                    startAngle: -90
                    sweepAngle: 360 * Math.max(0, Math.min(1, button.progress))
                }
            }
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: button.playing ? "stop.fill" : "play.fill"
            size: button.symbolSize
            font.bold: true
            color: "white"
        }
    }
}
