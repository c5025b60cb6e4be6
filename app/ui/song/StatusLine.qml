import QtQuick
import Tavorin.Ui

// A one-line status: the text cut at its tail, readable whole in its tooltip.
Text {
    id: status
    textFormat: Text.PlainText
    property real room: implicitWidth
    width: Math.min(implicitWidth, Math.max(0, room))
    font.pixelSize: 12
    elide: Text.ElideRight
    maximumLineCount: 1
    HoverHandler { id: hover }
    HoverHelp { text: status.text; hovered: hover.hovered }
}
