import QtQuick
import Tavorin.Ui

// A small caption over a value, both centred (the year card's field box).
Column {
    id: field
    property string label
    property string value
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    spacing: 2
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: field.label
        textFormat: Text.PlainText
        color: Theme.textTertiary
        font.pixelSize: 9
        font.weight: Font.Black
        font.letterSpacing: 1.4
    }
    Text {
        objectName: "value"
        anchors.horizontalCenter: parent.horizontalCenter
        text: field.value
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 15
        font.bold: true
    }
}
