import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavorin.Ui

// One found song in the list: position, cover with its preview button, title and
// details, the first reason, the library mark, the source chips, the match meter and the
// pin, menu and remove actions (in place but hidden until the pointer is over the row).
Item {
    id: rowItem
    required property GuruDiscoverView view
    required property var row
    // A dimmed list (found for other seeds) takes no clicks, so it shows no hover controls.
    readonly property bool hover: (hoverHandler.hovered && !view.listIsStale) || menu.visible
    readonly property bool pinned: row.pinned
    readonly property bool playing: view.preview.playingID === row.key
    readonly property bool hasPreview: row.previewUrl !== ""

    implicitHeight: 60

    HoverHandler { id: hoverHandler }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => { menu.songID = rowItem.row.key; menu.popup(rowItem, point.position.x, point.position.y) }
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.alpha("white", rowItem.hover ? 0.06 : 0.02)
        border.width: 1
        border.color: rowItem.pinned ? Theme.alpha(Theme.orange, 0.5) : "transparent"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 12

        Text {
            textFormat: Text.PlainText
            Layout.preferredWidth: 26
            horizontalAlignment: Text.AlignRight
            text: rowItem.row.index + 1
            color: Theme.textTertiary
            font.pixelSize: 12
            font.bold: true
        }
        Item {
            Layout.preferredWidth: 46
            Layout.preferredHeight: 46
            CoverArt { anchors.fill: parent; source: rowItem.row.coverUrl; placeholder: rowItem.row.placeholder; cornerRadius: 8 }
            PreviewButton {
                objectName: "preview"
                anchors.fill: parent
                visible: (rowItem.hover || rowItem.playing) && rowItem.hasPreview
                playing: rowItem.playing
                ring: false
                symbolSize: 14
                background: Rectangle { radius: 8; color: Qt.rgba(0, 0, 0, 0.45) }
                onClicked: rowItem.view.preview.toggle(rowItem.row.key, rowItem.row.previewUrl)
            }
        }
        Column {
            Layout.fillWidth: true
            Layout.minimumWidth: 80
            spacing: 2
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: rowItem.row.title
                color: Theme.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: rowItem.row.rowDetail
                color: Theme.textSecondary
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
        Text {
            textFormat: Text.PlainText
            Layout.maximumWidth: 220
            text: rowItem.row.firstReason
            color: Theme.textTertiary
            font.pixelSize: 11
            elide: Text.ElideRight
            HoverHandler { id: reasonHover }
            HoverHelp { text: rowItem.row.reasonsHelp; hovered: reasonHover.hovered }
        }
        Rectangle {
            visible: rowItem.row.owned
            Layout.preferredWidth: ownedRow.implicitWidth + 14
            Layout.preferredHeight: ownedRow.implicitHeight + 6
            radius: height / 2
            color: Theme.alpha(Theme.green, 0.14)
            Row {
                id: ownedRow
                anchors.centerIn: parent
                spacing: 3
                SymbolIcon { name: "checkmark.circle.fill"; size: 9; font.bold: true; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: rowItem.row.ownedMark; color: Theme.green; font.pixelSize: 10; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
            }
            HoverHandler { id: ownedHover }
            HoverHelp { text: "You own this song: it plays from your library, so you can rate and tag it as it plays"; hovered: ownedHover.hovered }
        }
        Row {
            spacing: 4
            Repeater {
                model: rowItem.row.sources
                delegate: Rectangle {
                    required property var modelData
                    width: chip.implicitWidth + 14
                    height: chip.implicitHeight + 6
                    radius: height / 2
                    color: Theme.alpha(modelData.colour, 0.85)
                    Text { textFormat: Text.PlainText; id: chip; anchors.centerIn: parent; text: parent.modelData.label; color: "white"; font.pixelSize: 10; font.bold: true }
                }
            }
        }
        MatchMeter {
            Layout.preferredWidth: 90
            value: rowItem.row.strength
            text: rowItem.row.meterText
            detail: rowItem.row.explanation
        }
        Row {
            Layout.preferredWidth: 70
            layoutDirection: Qt.RightToLeft
            spacing: 4
            component RowAction: AbstractButton {
                id: action
                property string symbol
                property color tint: Theme.textTertiary
                property bool shown: true
                width: 20
                height: 20
                opacity: shown ? 1 : 0
                enabled: shown
                contentItem: SymbolIcon { name: action.symbol; size: 13; color: action.tint }
                background: null
            }
            RowAction { objectName: "remove"; symbol: "xmark"; shown: rowItem.hover; onClicked: rowItem.view.remove(rowItem.row.key) }
            RowAction {
                objectName: "menuButton"
                symbol: "ellipsis.circle"
                tint: Theme.textSecondary
                shown: rowItem.hover
                onClicked: { menu.songID = rowItem.row.key; menu.popup(this, 0, height + 4) }
            }
            RowAction {
                objectName: "pin"
                symbol: rowItem.pinned ? "pin.fill" : "pin"
                tint: rowItem.pinned ? Theme.orange : Theme.textTertiary
                shown: rowItem.hover || rowItem.pinned
                onClicked: rowItem.view.togglePin(rowItem.row.key)
            }
        }
    }

    SongActionsMenu { id: menu; view: rowItem.view }
}
