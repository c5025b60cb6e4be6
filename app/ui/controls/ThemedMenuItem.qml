import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A menu item; with a `symbol`, its icon stands before the title. Its `help`, if any, is
// the window's tooltip while the item is chosen (under the pointer, or by the keys), shown
// beside the menu so that it hides none of the menu's items.
MenuItem {
    id: item
    property string symbol: ""
    property string help: ""
    // In a menu of values to choose from: this item stands for the value held now. A menu
    // opened by a key starts on it.
    property bool current: false
    implicitHeight: 26
    leftPadding: 10
    // Room for the chevron of an item that opens a submenu.
    rightPadding: subMenu ? 30 : 16
    hoverEnabled: true

    // The pointer coming onto the item the keys chose opens its submenu, as it does on any
    // other item.
    onHoveredChanged: if (hovered && highlighted && subMenu && !subMenu.visible) subMenu.open()

    readonly property bool helpShown: help !== "" && highlighted && enabled && visible
    onHelpShownChanged: Tips.hover(item, help, helpShown, item.menu ? item.menu.background : null)
    Component.onDestruction: if (helpShown) Tips.hover(item, "", false)

    contentItem: Item {
        readonly property color tint: item.enabled ? (item.highlighted ? "white" : Theme.text) : Theme.textTertiary
        readonly property real indent: item.symbol !== "" ? 24 : 0
        readonly property bool truncated: label.truncated
        implicitWidth: indent + label.implicitWidth
        implicitHeight: label.implicitHeight
        SymbolIcon {
            objectName: "menuIcon"
            visible: item.symbol !== ""
            name: item.symbol
            size: 12
            width: 16
            color: parent.tint
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: label
            textFormat: Text.PlainText
            x: parent.indent
            width: Math.max(0, parent.width - x)
            text: item.text
            color: parent.tint
            font.pixelSize: 13
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
        }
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
