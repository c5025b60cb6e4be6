import QtQuick
import Tavorin.Ui

// The speaker symbol with the waves of its level: "speaker.fill" has none,
// "speaker.wave.N.fill" N (1 to 3) and "speaker.slash.fill" is the crossed-out speaker. The
// icon font has no speaker with three waves, so the speaker and its waves are drawn here.
Item {
    id: symbol
    property string name: "speaker.fill"
    property real size: 14
    property color color: Theme.textSecondary

    readonly property bool slashed: name === "speaker.slash.fill"
    readonly property int waves: {
        const m = name.match(/^speaker\.wave\.([1-3])\.fill$/)
        return m ? Number(m[1]) : 0
    }
    implicitWidth: Math.ceil(size * 19 / 16)
    implicitHeight: size

    SymbolIcon {
        anchors.centerIn: parent
        visible: symbol.slashed
        name: "speaker.slash.fill"
        size: symbol.size
        color: symbol.color
    }
    Canvas {
        id: canvas
        objectName: "speakerWaves"
        width: symbol.implicitWidth
        height: symbol.implicitHeight
        anchors.centerIn: parent
        visible: !symbol.slashed
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const u = height / 16
            ctx.fillStyle = symbol.color
            ctx.strokeStyle = symbol.color
            ctx.beginPath()
            ctx.moveTo(1 * u, 5.5 * u)
            ctx.lineTo(4 * u, 5.5 * u)
            ctx.lineTo(8 * u, 2 * u)
            ctx.lineTo(8 * u, 14 * u)
            ctx.lineTo(4 * u, 10.5 * u)
            ctx.lineTo(1 * u, 10.5 * u)
            ctx.closePath()
            ctx.fill()
            ctx.lineWidth = 1.5 * u
            ctx.lineCap = "round"
            for (let i = 1; i <= symbol.waves; ++i) {
                ctx.beginPath()
                ctx.arc(8 * u, 8 * u, (1.6 + 2.9 * i) * u, -Math.PI / 4, Math.PI / 4)
                ctx.stroke()
            }
        }
    }
    onWavesChanged: canvas.requestPaint()
    onColorChanged: canvas.requestPaint()
    onSizeChanged: canvas.requestPaint()
}
