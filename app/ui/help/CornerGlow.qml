import QtQuick

// A soft glow from a top corner of its area: the colour at `strength` in the corner,
// fading to clear at `reach`. Takes no mouse events.
Canvas {
    id: glow
    property color tint: "white"
    property real strength: 0.14
    property real reach: 560
    property bool fromRight: false

    enabled: false
    onTintChanged: requestPaint()
    onWidthChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const x = fromRight ? width : 0
        const fill = ctx.createRadialGradient(x, 0, 0, x, 0, reach)
        fill.addColorStop(0, Qt.rgba(tint.r, tint.g, tint.b, strength))
        fill.addColorStop(1, Qt.rgba(tint.r, tint.g, tint.b, 0))
        ctx.fillStyle = fill
        ctx.fillRect(0, 0, width, height)
    }
}
