import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One looked-up song: tick box, cover, title and artist, stars, the status badge and the
// suggestion pills; its menu opens anywhere on it by a right-click, and by the Menu key or
// Shift+F10 on its tick box or a pill, below that control.
Item {
    id: rowItem
    required property var row
    required property VibeReviewList review
    // The list's colour. Each row is opaque: a scrolled row is then repainted as one area,
    // not as the outlines of every text and pill on it gathered one by one (the software
    // renderer's cost while scrolling).
    property color background: Theme.panel

    objectName: "row:" + row.id
    readonly property var leaving: ({name: "", dots: "", help: "", status: "", look: {tone: "", filled: false,
                                     dashed: false, struck: false, showsReject: false, accepts: false}})
    implicitHeight: Math.max(44, pills.implicitHeight + 12) + 1

    Component.onCompleted: review.rowShown(row.id)
    ListView.onReused: review.rowShown(row.id)

    Rectangle {
        anchors.fill: parent
        color: rowItem.row.ticked ? Qt.tint(rowItem.background, Theme.alpha(Theme.blue, 0.1)) : rowItem.background
    }
    // Made on the first right-click: the list scrolls through thousands of rows, few of
    // which are ever right-clicked.
    property SongMenu menu: null
    Component {
        id: menuComponent
        SongMenu {
            // Song Info opens beside the song's title: the row spans the window, so a
            // popover beside the whole row would find no room on either side.
            onChosen: (action) => rowItem.review.runRowAction(rowItem.row.id, action, titleBlock)
        }
    }
    function showMenu(x, y) {
        if (!menu)
            menu = menuComponent.createObject(rowItem)
        menu.show(review.rowMenu(row.id), rowItem, x, y)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => rowItem.showMenu(point.position.x, point.position.y)
    }
    // The menu gives the focus back to the control when it closes (FocusReturn sees to it).
    Keys.onPressed: (event) => {
        if (!FocusRings.asksForMenu(event.key, event.modifiers))
            return
        event.accepted = true
        const focused = rowItem.Window.activeFocusItem
        const at = focused && focused !== rowItem ? focused.mapToItem(rowItem, 0, focused.height + 2)
                                                  : Qt.point(content.x, rowItem.height)
        rowItem.showMenu(at.x, at.y)
    }

    Row {
        id: content
        x: 10
        y: 6
        height: parent.height - 13
        spacing: 12
        ThemedCheckBox {
            objectName: "tick"
            anchors.verticalCenter: parent.verticalCenter
            checked: rowItem.row.ticked
            enabled: rowItem.row.tickEnabled
            opacity: enabled ? 1 : 0.3
            onToggled: {
                rowItem.review.setTicked(rowItem.row.id, checked)
                checked = Qt.binding(() => rowItem.row.ticked)
            }
        }
        RowCoverView {
            anchors.verticalCenter: parent.verticalCenter
            size: 32
            radius: 6
            source: rowItem.row.cover
            placeholder: rowItem.row.placeholder
        }
        Column {
            id: titleBlock
            objectName: "rowTitle"
            width: 240
            spacing: 1
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: rowItem.row.title
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 13
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: rowItem.row.subtitle
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 11
                elide: Text.ElideRight
            }
        }
        Item {
            // A fixed height: the row skips an item of no size, and unrated songs show no stars.
            width: 64
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            Row {
                id: stars
                Text { textFormat: Text.PlainText; text: rowItem.row.starsOn; color: Theme.yellow; font.pixelSize: 11; font.letterSpacing: 0.5 }
                Text { textFormat: Text.PlainText; text: rowItem.row.starsOff; color: Theme.alpha("white", 0.16); font.pixelSize: 11; font.letterSpacing: 0.5 }
            }
        }
        Item {
            width: 120
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                id: badge
                objectName: "badge"
                readonly property var info: rowItem.row.badge
                readonly property color tone: info.tone === "green" ? Theme.green : info.tone === "blue" ? Theme.blue
                                              : info.tone === "red" ? Theme.red : Theme.textTertiary
                visible: info.word !== undefined
                width: badgeRow.implicitWidth + 16
                height: badgeRow.implicitHeight + 6
                anchors.verticalCenter: parent.verticalCenter
                radius: height / 2
                color: Theme.alpha(tone, 0.14)
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 4
                    SymbolIcon { name: badge.info.symbol ?? ""; size: 11; color: badge.tone; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "badgeWord"
                        text: badge.info.word ?? ""
                        color: badge.tone
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
                HoverHandler { id: badgeHover }
                HoverHelp { text: badge.info.help ?? ""; hovered: badgeHover.hovered }
            }
        }
        FlowLayout {
            id: pills
            width: rowItem.width - x - 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            lineSpacing: 6
            // By count, so that a row reused for another song keeps its pills and only
            // their texts and looks change.
            Repeater {
                model: rowItem.row.pills.length
                VibeSuggestionPill {
                    required property int index
                    // A pill about to go while the row changes reads as an empty one.
                    suggestion: index < rowItem.row.pills.length ? rowItem.row.pills[index] : rowItem.leaving
                    onAccepted: rowItem.review.acceptPill(rowItem.row.id, suggestion.name)
                    onRejected: rowItem.review.rejectPill(rowItem.row.id, suggestion.name)
                }
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        x: 62
        width: parent.width - 62
        height: 1
        color: Theme.panelBorder
    }
}
