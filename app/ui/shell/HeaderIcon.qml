import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A header tool: a symbol centred in a 34-point square, drawn without chrome.
AbstractButton {
    id: button
    property string symbol
    property real symbolSize: 19
    property color colour: Theme.text
    property string help: ""

    implicitWidth: 34
    implicitHeight: 34
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? (pressed ? 0.7 : 1) : 0.35
    Accessible.role: Accessible.Button
    Accessible.name: help

    HoverHelp { text: button.help; hovered: button.hovered }

    background: Rectangle {
        radius: 8
        color: button.hovered && button.enabled ? Theme.alpha("white", 0.07) : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.blue, 0.8)
    }
    contentItem: SymbolIcon {
        name: button.symbol
        size: button.symbolSize
        color: button.colour
        font.weight: Font.DemiBold
    }
}
