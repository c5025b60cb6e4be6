import QtQuick
import Tavorin.Ui

// A coloured square with a white symbol: the icon of a help topic or a feature. The icon
// font has no guitar, so "guitars.fill" is drawn here.
Rectangle {
    id: tile
    property string icon
    property color tint: Theme.blue
    property real size: 22
    readonly property bool drawsGuitar: icon === "guitars.fill"

    width: size
    height: size
    radius: size * 0.25
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.lighter(tile.tint, 1.18) }
        GradientStop { position: 1; color: Qt.darker(tile.tint, 1.12) }
    }
    SymbolIcon {
        anchors.centerIn: parent
        visible: !tile.drawsGuitar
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
}
