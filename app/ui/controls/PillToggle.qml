import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A larger toggle bound to a Boolean: a click flips `isOn`.
AbstractButton {
    id: toggle
    property string title
    property bool isOn: false
    property color tint: Theme.blue

    checkable: true
    // A click sets `checked` by itself; the Binding keeps it on `isOn` after that too, so
    // an `isOn` set from outside later is what the next click turns.
    Binding on checked { value: toggle.isOn }
    onToggled: isOn = checked
    implicitHeight: 36
    implicitWidth: row.implicitWidth + 28
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: title

    background: Rectangle {
        radius: height / 2
        color: toggle.isOn ? Theme.alpha(toggle.tint, 0.22) : Theme.alpha("white", toggle.hovered ? 0.09 : 0.06)
        FocusRing { visible: toggle.visualFocus }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                name: toggle.isOn ? "checkmark.circle.fill" : "circle"
                size: 13
                color: toggle.isOn ? Theme.text : Theme.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: toggle.title
                color: toggle.isOn ? Theme.text : Theme.textSecondary
                font.pixelSize: 13
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
