import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One name in a column: tick, name (and its group), count, and a trash button when no song
// uses it. A right click opens the column's menu, and so do the Menu key and Shift+F10 on
// its tick box or button (through the row's ContextTap).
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

    // The name has the room first: the group beside it takes what is left and is cut or
    // left out before the name is cut.
    Row {
        id: nameLine
        x: 6
        spacing: 8
        anchors.verticalCenter: parent.verticalCenter
        readonly property real room: nameRow.width - x - tick.width - spacing - 8 - trailing.width - trailing.anchors.rightMargin

        ThemedCheckBox {
            id: tick
            objectName: "tick"
            checked: nameRow.row.shown
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: (nameRow.row.shown ? "Hide " : "Show ") + nameRow.row.name
            onToggled: nameRow.toggled(checked)
        }
        Text {
            id: nameText
            objectName: "nameText"
            textFormat: Text.PlainText
            text: nameRow.row.name
            color: Theme.text
            font.pixelSize: 13
            elide: Text.ElideRight
            width: Math.max(0, Math.min(implicitWidth, nameLine.room))
            anchors.verticalCenter: parent.verticalCenter
            HoverHelp { text: nameRow.row.help; hovered: nameHover.hovered }
            HoverHandler { id: nameHover }
        }
        Text {
            id: groupText
            readonly property real room: nameLine.room - nameText.width - nameLine.spacing
            textFormat: Text.PlainText
            visible: nameRow.row.group !== "" && room >= 24
            text: nameRow.row.group
            color: Theme.textTertiary
            font.pixelSize: 11
            elide: Text.ElideRight
            width: Math.min(implicitWidth, Math.max(0, room))
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Row {
        id: trailing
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
