import QtQuick
import QtQuick.Controls
import Tavorin.Ui

MenuItem {
    id: item
    implicitHeight: 26
    leftPadding: 10
    rightPadding: 16
    hoverEnabled: true

    contentItem: Text {
        textFormat: Text.PlainText
        text: item.text
        color: item.enabled ? (item.highlighted ? "white" : Theme.text) : Theme.textTertiary
        font.pixelSize: 13
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 5
        color: item.highlighted && item.enabled ? Theme.blue : "transparent"
    }
    indicator: null
    arrow: null
}
