import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A toggle row: its text at the leading edge, the switch at the trailing edge. A click on
// the switch reports `toggled` with the new value; `checked` follows the stored value the
// pane binds it to, so a change made elsewhere shows at once. The text is text only.
Item {
    id: row
    property string text: ""
    property bool checked: false
    signal toggled(bool on)

    width: parent ? parent.width : 0
    implicitHeight: Math.max(label.implicitHeight, 22) + 22
    opacity: enabled ? 1 : 0.45

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.right: knob.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        color: Theme.text
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }

    AbstractButton {
        id: knob
        objectName: "switch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 38
        implicitHeight: 22
        readonly property bool on: row.checked
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.CheckBox
        Accessible.name: row.text
        Accessible.checked: on
        onClicked: row.toggled(!row.checked)

        background: Rectangle {
            radius: height / 2
            color: knob.on ? Theme.blue : Theme.alpha("white", 0.16)
            Behavior on color { ColorAnimation { duration: 120 } }
            Rectangle {
                width: 18
                height: 18
                radius: 9
                y: 2
                x: knob.on ? parent.width - width - 2 : 2
                color: "white"
                Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
            }
            FocusRing { visible: knob.visualFocus }
        }
        contentItem: Item {}
    }
}
