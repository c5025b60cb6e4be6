import QtQuick
import QtQuick.Controls
import Tavorin.Ui

MenuItem {
    id: item
    implicitHeight: 26
    leftPadding: 10
    // Room for the chevron of an item that opens a submenu.
    rightPadding: subMenu ? 30 : 16
    hoverEnabled: true

    contentItem: Text {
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
    arrow: Text {
        visible: item.subMenu !== null
        x: item.width - width - 10
        y: (item.height - height) / 2
        text: "\u203A"
        color: item.enabled ? (item.highlighted ? "white" : Theme.textSecondary) : Theme.textTertiary
        font.pixelSize: 15
    }
}
