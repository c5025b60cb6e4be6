import QtQuick
import Tavorin.Ui

// A coloured square with a white symbol: the icon of a help topic or a feature. The icon
// font has neither a guitar nor a heartbeat line, so "guitars.fill" and
// "waveform.path.ecg" are drawn here.
Rectangle {
    id: tile
    property string icon
    property color tint: Theme.blue
    property real size: 22
    readonly property bool drawsGuitar: icon === "guitars.fill"
    readonly property bool drawsHeartbeat: icon === "waveform.path.ecg"

    width: size
    height: size
    radius: size * 0.25
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.lighter(tile.tint, 1.18) }
        GradientStop { position: 1; color: Qt.darker(tile.tint, 1.12) }
    }
    SymbolIcon {
        anchors.centerIn: parent
        visible: !tile.drawsGuitar && !tile.drawsHeartbeat
        name: tile.icon
        size: tile.size * 0.47
        font.weight: Font.DemiBold
        color: "white"
    }
    // Only a guitar tile makes its canvas.
    Loader {
        anchors.centerIn: parent
        active: tile.drawsGuitar
        sourceComponent: Canvas {
            objectName: "guitarGlyph"
            width: tile.size * 0.66
            height: width
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const u = width / 11
                ctx.translate(width / 2, height / 2)
                ctx.rotate(Math.PI / 4) // the neck towards the top right
                ctx.fillStyle = "white"
                // Body: a large lower bout and a smaller upper one.
                ctx.beginPath(); ctx.arc(0, 2.4 * u, 2.5 * u, 0, 2 * Math.PI); ctx.fill()
                ctx.beginPath(); ctx.arc(0, -0.2 * u, 1.8 * u, 0, 2 * Math.PI); ctx.fill()
                // Neck and headstock.
                ctx.fillRect(-0.45 * u, -5.2 * u, 0.9 * u, 4.5 * u)
                ctx.fillRect(-0.75 * u, -5.6 * u, 1.5 * u, 1.3 * u)
                // Sound hole and bridge, cut out of the body.
                ctx.globalCompositeOperation = "destination-out"
                ctx.beginPath(); ctx.arc(0, 0.9 * u, 0.75 * u, 0, 2 * Math.PI); ctx.fill()
                ctx.fillRect(-1.0 * u, 3.1 * u, 2.0 * u, 0.45 * u)
            }
            onWidthChanged: requestPaint()
        }
    }
    // Only a heartbeat tile makes this canvas: a flat line with one beat, as on a monitor.
    Loader {
        anchors.centerIn: parent
        active: tile.drawsHeartbeat
        sourceComponent: Canvas {
            objectName: "heartbeatGlyph"
            width: tile.size * 0.62
            height: width * 0.8
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const w = width, h = height
                const mid = h * 0.55
                ctx.strokeStyle = "white"
                ctx.lineWidth = Math.max(1.5, tile.size * 0.055)
                ctx.lineJoin = "round"
                ctx.lineCap = "round"
                ctx.beginPath()
                ctx.moveTo(w * 0.02, mid)
                ctx.lineTo(w * 0.26, mid)
                ctx.lineTo(w * 0.34, mid - h * 0.16)
                ctx.lineTo(w * 0.42, mid)
                ctx.lineTo(w * 0.50, h * 0.06)
                ctx.lineTo(w * 0.60, h * 0.94)
                ctx.lineTo(w * 0.68, mid)
                ctx.lineTo(w * 0.76, mid - h * 0.12)
                ctx.lineTo(w * 0.84, mid)
                ctx.lineTo(w * 0.98, mid)
                ctx.stroke()
            }
            onWidthChanged: requestPaint()
        }
    }
}
