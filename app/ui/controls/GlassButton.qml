import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The standard button look: a translucent capsule behind the label (and symbol).
AbstractButton {
    id: button
    property string symbol: ""
    property string help: ""
    // Closes its window or throws work away (a Close, a Cancel, a Clear): the focus of a
    // control that went is never handed to it.
    property bool dismissive: false
    // A destructive action's label is red.
    property color textColor: Theme.text

    implicitHeight: label.implicitHeight + 16
    implicitWidth: row.implicitWidth + 28
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: help

    HoverHelp { text: button.help; hovered: button.hovered }

    background: Rectangle {
        radius: height / 2
        color: Theme.alpha("white", button.enabled && button.pressed ? 0.14 : button.enabled && button.hovered ? 0.11 : 0.08)
        FocusRing { visible: button.visualFocus }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                visible: button.symbol !== ""
                name: button.symbol
                size: 13
                color: button.textColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                textFormat: Text.PlainText
                text: button.text
                color: button.textColor
                font.pixelSize: 13
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
