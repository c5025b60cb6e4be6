import QtQuick
import Tavorin.Ui

// One symbol of the icon font, sized like a glyph of the interface font at `size`. A few
// symbols the font has no glyph for are drawn from two: the ellipsis in a ring, the
// vertical arrows in a rectangle, the magnifier with a sparkle in its lens, the house with
// a note in its door.
Text {
    id: icon
    textFormat: Text.PlainText
    property string name
    property real size: 12

    readonly property real box: font.pixelSize
    readonly property real line: Math.max(1, box / 13)

    // The font has only a filled pin: the outline one is its glyph drawn as a contour.
    readonly property bool outlined: name === "pin"

    text: outlined ? "" : Symbols.glyph(name)
    font.family: Symbols.family
    font.pixelSize: Math.round(size * 1.2)
    color: Theme.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true

    Text {
        visible: icon.outlined
        anchors.fill: parent
        text: visible ? Symbols.glyph("pin.fill") : ""
        textFormat: Text.PlainText
        font: icon.font
        color: "transparent"
        style: Text.Outline
        styleColor: icon.color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    Rectangle {
        visible: icon.name === "ellipsis.circle"
        width: Math.round(icon.box * 0.94)
        height: width
        anchors.centerIn: parent
        radius: width / 2
        color: "transparent"
        border.width: icon.line
        border.color: icon.color
        antialiasing: true
    }
    Rectangle {
        visible: icon.name === "rectangle.expand.vertical"
        width: Math.round(icon.box * 0.66)
        height: Math.round(icon.box * 0.96)
        anchors.centerIn: parent
        radius: Math.max(1.5, icon.box / 9)
        color: "transparent"
        border.width: icon.line
        border.color: icon.color
        antialiasing: true
    }
    Text {
        visible: icon.name === "sparkle.magnifyingglass"
        text: visible ? Symbols.glyph("sparkles") : ""
        font.family: Symbols.family
        font.pixelSize: Math.max(5, Math.round(icon.box * 0.36))
        color: icon.color
        x: icon.width / 2 - icon.box * 0.105 - width / 2
        y: icon.height / 2 - icon.box * 0.105 - height / 2
        Accessible.ignored: true
    }
    Text {
        visible: icon.name === "music.note.house"
        text: visible ? Symbols.glyph("music.note") : ""
        font.family: Symbols.family
        font.pixelSize: Math.max(5, Math.round(icon.box * 0.5))
        color: Theme.background
        x: icon.width / 2 - width / 2
        y: icon.height / 2 + icon.box * 0.12 - height / 2
        Accessible.ignored: true
    }
}
