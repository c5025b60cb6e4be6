import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A small on/off pick. It shows `isOn` as given; a click only runs the action.
AbstractButton {
    id: pick
    property string title
    property bool isOn: false

    implicitHeight: 24
    implicitWidth: label.implicitWidth + 18
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: isOn

    background: Rectangle {
        radius: height / 2
        color: pick.isOn ? Theme.alpha(Theme.blue, 0.18) : pick.hovered ? Theme.alpha("white", 0.05) : "transparent"
        border.width: 1
        border.color: pick.isOn ? Theme.blue : Theme.controlBorder
        FocusRing { visible: pick.visualFocus }
    }
    contentItem: Item {
        Text {
            id: label
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: pick.title
            color: pick.isOn ? Theme.text : Theme.textSecondary
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
