import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A pill that opens a menu; the caller puts the menu's items in `menuItems`. A click,
// Space, Return or Down opens it; opened by a key, the menu starts on the item of the value
// held now (see ThemedMenu).
AbstractButton {
    id: pillMenu
    property string symbol
    property string title
    default property alias menuItems: menu.contentData
    readonly property alias menu: menu

    implicitHeight: 36
    implicitWidth: row.implicitWidth + 28
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: title
    onClicked: menu.open()
    Keys.onDownPressed: (event) => {
        event.accepted = true
        menu.open()
    }

    background: Rectangle {
        radius: height / 2
        color: Theme.alpha("white", pillMenu.hovered || menu.visible ? 0.09 : 0.06)
        FocusRing { visible: pillMenu.visualFocus }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                name: pillMenu.symbol
                size: 12
                color: Theme.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: pillMenu.title
                color: Theme.text
                font.pixelSize: 13
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
            SymbolIcon {
                name: "chevron.down"
                size: 9
                color: Theme.textTertiary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    ThemedMenu {
        id: menu
        y: pillMenu.height + 4
    }
}
