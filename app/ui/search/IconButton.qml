import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A small round button that shows only a symbol, with its help as tooltip and name.
AbstractButton {
    id: button
    property string symbol
    property string help

    width: 28
    height: 28
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.35
    Accessible.role: Accessible.Button
    Accessible.name: help
    HoverHelp { text: button.help; hovered: button.hovered }
    background: Rectangle {
        radius: width / 2
        color: button.pressed ? Theme.alpha("white", 0.14) : button.hovered ? Theme.alpha("white", 0.08) : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.blue, 0.8)
    }
    contentItem: SymbolIcon {
        name: button.symbol
        size: 14
        color: Theme.blue
    }
}
