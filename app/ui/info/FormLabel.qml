import QtQuick
import Tavorin.Ui

// A row label of the info views' grids: secondary colour, right-aligned in its column.
Text {
    textFormat: Text.PlainText
    property real column: 84
    width: column
    horizontalAlignment: Text.AlignRight
    color: Theme.textSecondary
    font.pixelSize: 12
    elide: Text.ElideLeft
}
