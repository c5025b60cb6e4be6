import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The round preview button of a card: play, or stop with the clip's progress as a ring.
// While the clip is on its way, a turning arc and stop: a click stops it. With no sound
// output it shows a silenced speaker, and its help says why.
AbstractButton {
    id: button
    property bool playing: false
    property bool coming: false
    property real progress: 0
    property bool ring: true
    property real symbolSize: 18
    property bool silent: false
    property string silentHelp: ""

    hoverEnabled: true
    HoverHelp {
        text: button.playing ? "Stop the preview" : button.coming ? "Loading the preview: click to stop" : button.silent ? button.silentHelp : "Play a 30-second preview (pauses Music)"
        hovered: button.hovered && button.ring
    }
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0.12, 0.12, 0.14, button.hovered ? 0.82 : 0.7)
        border.width: 1
        border.color: Theme.alpha("white", 0.12)
    }
    contentItem: Item {
        // Made only while the ring shows: a canvas in every card is dear to make.
        Loader {
            anchors.fill: parent
            active: button.ring && button.playing
            sourceComponent: Canvas {
                id: ring
                readonly property real fraction: Math.max(0, Math.min(1, button.progress))
                onFractionChanged: requestPaint()
                Component.onCompleted: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    if (fraction <= 0)
                        return
                    const gradient = ctx.createLinearGradient(0, 0, width, 0)
                    gradient.addColorStop(0, Qt.rgba(94 / 255, 92 / 255, 230 / 255, 1))
                    gradient.addColorStop(0.5, Qt.rgba(191 / 255, 90 / 255, 242 / 255, 1))
                    gradient.addColorStop(1, Qt.rgba(255 / 255, 55 / 255, 95 / 255, 1))
                    ctx.strokeStyle = gradient
                    ctx.lineWidth = 3
                    ctx.lineCap = "round"
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, width / 2 - 1.5, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * fraction, false)
                    ctx.stroke()
                }
            }
        }
        // Made only while the clip is on its way.
        Loader {
            objectName: "comingArc"
            anchors.fill: parent
            active: button.coming && !button.playing
            sourceComponent: Canvas {
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1100
                    loops: Animation.Infinite
                }
                Component.onCompleted: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const gradient = ctx.createLinearGradient(0, 0, width, 0)
                    gradient.addColorStop(0, Qt.rgba(94 / 255, 92 / 255, 230 / 255, 1))
                    gradient.addColorStop(1, Qt.rgba(191 / 255, 90 / 255, 242 / 255, 1))
                    ctx.strokeStyle = gradient
                    ctx.lineWidth = button.ring ? 3 : 2.5
                    ctx.lineCap = "round"
                    ctx.beginPath()
                    const inset = button.ring ? 1.5 : 5
                    ctx.arc(width / 2, height / 2, width / 2 - inset, 0, Math.PI * 0.6, false)
                    ctx.stroke()
                }
            }
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: button.playing || button.coming ? "stop.fill" : button.silent ? "speaker.slash.fill" : "play.fill"
            size: button.symbolSize
            font.bold: true
            color: "white"
        }
    }
}
