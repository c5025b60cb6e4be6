import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A small round button of translucent glass over a cover: pin, menu or remove.
AbstractButton {
    id: button
    property string symbol
    property color symbolColor: "white"
    property real symbolSize: 12
    property string help: ""
    width: 26
    height: 26
    hoverEnabled: true
    HoverHelp { text: button.help; hovered: button.hovered }
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0.12, 0.12, 0.14, button.hovered ? 0.85 : 0.65)
        border.width: 1
        border.color: Theme.alpha("white", 0.12)
    }
    contentItem: SymbolIcon { name: button.symbol; size: button.symbolSize; font.bold: true; color: button.symbolColor }
}
