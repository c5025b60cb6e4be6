import QtQuick
import Tavorin.Ui

// One symbol of the icon font, sized like a glyph of the interface font at `size`.
Text {
    id: icon
    textFormat: Text.PlainText
    property string name
    property real size: 12

    text: Symbols.glyph(name)
    font.family: Symbols.family
    font.pixelSize: Math.round(size * 1.2)
    color: Theme.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
