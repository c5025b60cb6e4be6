import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A borderless text button in a colour (the blue link-style actions of the panel).
AbstractButton {
    id: button
    property color color: Theme.blue
    property real size: 14
    property int weight: Font.Normal
    property string help: ""
    // Closes its window or throws work away (a Close, a Cancel, a Clear): the focus of a
    // control that went is never handed to it.
    property bool dismissive: false

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 4
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.35
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: help

    HoverHelp { text: button.help; hovered: button.hovered }

    background: Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 5
        color: "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.blue, 0.8)
    }
    contentItem: Text {
        id: label
        textFormat: Text.PlainText
        text: button.text
        color: button.pressed ? Qt.lighter(button.color, 1.25) : button.hovered ? Qt.lighter(button.color, 1.12) : button.color
        font.pixelSize: button.size
        font.weight: button.weight
        verticalAlignment: Text.AlignVCenter
    }
}
