import QtQuick
import QtQuick.Layouts
import Tavorin.Ui

// A labelled row: the label at the leading edge, the value or control at the trailing
// edge, 11 above and below.
Item {
    id: row
    property string label: ""
    default property alias value: valueHolder.data
    property string valueText: ""
    property color valueColor: Theme.textSecondary

    width: parent ? parent.width : 0
    implicitHeight: Math.max(labelText.implicitHeight, valueHolder.childrenRect.height, valueLabel.implicitHeight) + 22
    opacity: enabled ? 1 : 0.45

    Text {
        id: labelText
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, row.width - valueHolder.childrenRect.width - valueLabel.implicitWidth - 16)
        text: row.label
        color: Theme.text
        font.pixelSize: 13
        elide: Text.ElideRight
    }
    Text {
        id: valueLabel
        textFormat: Text.PlainText
        objectName: "rowValue"
        visible: row.valueText.length > 0
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.valueText
        color: row.valueColor
        font.pixelSize: 13
    }
    Item {
        id: valueHolder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
