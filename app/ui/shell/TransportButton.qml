import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One of the transport bar's three buttons: a symbol in a 30-point square, or on a
// light circle for Play/Pause.
AbstractButton {
    id: button
    property string symbol
    property string label
    property bool round: false

    implicitWidth: 30
    implicitHeight: 30
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    opacity: pressed ? 0.7 : 1

    background: Rectangle {
        radius: 15
        color: button.round ? Theme.text : (button.hovered ? Theme.alpha("white", 0.08) : "transparent")
    }
    contentItem: SymbolIcon {
        name: button.symbol
        size: button.round ? 13 : 14
        color: button.round ? Theme.background : Theme.text
    }
}
