import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A checkbox in the window's look: a small rounded box, the blue fill when on.
CheckBox {
    id: box
    property string help: ""
    property color textColor: Theme.textSecondary
    property real textSize: 12

    spacing: 6
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.description: help

    HoverHelp { text: box.help; hovered: box.hovered }

    indicator: Rectangle {
        implicitWidth: 14
        implicitHeight: 14
        x: box.leftPadding
        y: (box.height - height) / 2
        radius: 4
        color: box.checked ? Theme.blue : Theme.alpha("white", box.hovered ? 0.10 : 0.06)
        border.width: box.checked ? 0 : 1
        border.color: Theme.controlBorder
        SymbolIcon {
            anchors.centerIn: parent
            visible: box.checked
            name: "checkmark"
            size: 10
            color: "white"
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 6
            color: "transparent"
            border.width: 2
            border.color: Theme.alpha(Theme.blue, 0.8)
            visible: box.visualFocus
        }
    }
    contentItem: Text {
        textFormat: Text.PlainText
        leftPadding: box.indicator.width + box.spacing
        text: box.text
        color: box.textColor
        font.pixelSize: box.textSize
        verticalAlignment: Text.AlignVCenter
    }
}
