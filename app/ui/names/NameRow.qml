import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One name in a column: tick, name (and its group), count, and a trash button when no song
// uses it. A right click opens the column's menu.
Item {
    id: nameRow
    property var row
    signal toggled(bool on)
    signal deleteRequested()
    signal menuRequested(Item item)

    objectName: "row:" + row.nameKey
    height: 28

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: hover.hovered ? Theme.alpha("white", 0.05) : "transparent"
    }
    HoverHandler { id: hover }
    ContextTap {
        onMenuRequested: nameRow.menuRequested(nameRow)
    }

    Row {
        x: 6
        spacing: 8
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 12

        ThemedCheckBox {
            objectName: "tick"
            checked: nameRow.row.shown
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: (nameRow.row.shown ? "Hide " : "Show ") + nameRow.row.name
            onToggled: nameRow.toggled(checked)
        }
        Text {
            id: nameText
            textFormat: Text.PlainText
            text: nameRow.row.name
            color: Theme.text
            font.pixelSize: 13
            elide: Text.ElideRight
            width: Math.min(implicitWidth, parent.width - 8 - 22 - groupText.width - countText.width - trash.width - 40)
            anchors.verticalCenter: parent.verticalCenter
            HoverHelp { text: nameRow.row.help; hovered: nameHover.hovered }
            HoverHandler { id: nameHover }
        }
        Text {
            id: groupText
            textFormat: Text.PlainText
            visible: nameRow.row.group !== ""
            text: nameRow.row.group
            color: Theme.textTertiary
            font.pixelSize: 11
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            id: countText
            textFormat: Text.PlainText
            text: nameRow.row.countText
            color: Theme.textSecondary
            font.pixelSize: 11
            anchors.verticalCenter: parent.verticalCenter
            HoverHelp { text: nameRow.row.countHelp; hovered: countHover.hovered }
            HoverHandler { id: countHover }
        }
        AbstractButton {
            id: trash
            objectName: "trash"
            visible: nameRow.row.canDelete
            width: visible ? 16 : 0
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: nameRow.row.deleteHelp
            onClicked: nameRow.deleteRequested()
            HoverHelp { text: nameRow.row.deleteHelp; hovered: trash.hovered }
            background: null
            contentItem: SymbolIcon {
                name: "trash"
                size: 12
                color: trash.hovered ? Theme.red : Theme.textSecondary
            }
        }
    }
}
