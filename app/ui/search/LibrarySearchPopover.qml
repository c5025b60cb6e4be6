import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// Finds songs of the library by title, artist and album as the user types; every hit
// offers its song actions on its buttons and its context menu.
Popup {
    id: popover
    required property QtObject appModel

    objectName: "librarySearch"
    width: 480
    padding: 14
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: field.text = ""
    onOpened: field.field.forceActiveFocus()

    LibrarySearchModel {
        id: search
        appModel: popover.appModel
        query: field.text
    }

    background: Rectangle {
        radius: 12
        color: "#26272b"
        border.color: Theme.controlBorder
    }

    ThemedMenu {
        id: rowMenu
        property string songID
        property Item row: null
        ThemedMenuItem { text: "Get Song Info"; onTriggered: InfoViews.openSongInfo(rowMenu.songID, rowMenu.row) }
        ThemedMenuItem { text: "Get Album Info"; onTriggered: InfoViews.openAlbumInfo(rowMenu.songID, rowMenu.row) }
        ThemedMenuItem { text: "Open in Apple Music"; onTriggered: search.openInMusic(rowMenu.songID) }
        ThemedMenuSeparator {}
        ThemedMenuItem { text: "Play Next"; enabled: search.canPlayNext; onTriggered: search.playNext(rowMenu.songID) }
        ThemedMenuItem { text: "Play Album Next"; onTriggered: search.playAlbumNext(rowMenu.songID) }
    }

    contentItem: Column {
        spacing: 10
        SearchField {
            id: field
            objectName: "librarySearchField"
            width: parent.width
            prompt: "Search songs, artists, albums"
        }
        Text {
            visible: search.noSongsFound
            text: "No songs found"
            color: Theme.textSecondary
            font.pixelSize: 13
        }
        ListView {
            id: results
            objectName: "librarySearchResults"
            width: parent.width
            height: search.results.count > 0 ? 360 : 0
            clip: true
            spacing: 2
            model: search.results
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn; visible: results.height > 0 }
            delegate: Item {
                id: resultRow
                required property var model
                width: results.width - 12
                height: 46
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: rowHover.hovered ? Theme.alpha("white", 0.05) : "transparent"
                }
                HoverHandler { id: rowHover }
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: {
                        rowMenu.songID = resultRow.model.songID
                        rowMenu.row = resultRow
                        rowMenu.popup(resultRow)
                    }
                }
                ArtworkPlaceholder {
                    id: cover
                    x: 6
                    width: 38
                    height: 38
                    anchors.verticalCenter: parent.verticalCenter
                    text: resultRow.model.cover
                    cornerRadius: 6
                }
                Column {
                    anchors.left: cover.right
                    anchors.leftMargin: 8
                    anchors.right: buttons.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        width: parent.width
                        text: resultRow.model.title
                        color: Theme.text
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: resultRow.model.details
                        color: Theme.textSecondary
                        font.pixelSize: 11
                        elide: Text.ElideRight
                    }
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    IconButton {
                        symbol: "text.line.first.and.arrowtriangle.forward"
                        help: "Play next"
                        enabled: search.canPlayNext
                        onClicked: search.playNext(resultRow.model.songID)
                    }
                    IconButton {
                        symbol: "square.stack"
                        help: resultRow.model.albumHelp
                        onClicked: search.playAlbumNext(resultRow.model.songID)
                    }
                    IconButton {
                        objectName: "guruDiscover:" + resultRow.model.songID
                        symbol: "sparkles"
                        help: "Guru Discover: songs like this in Apple Music"
                        onClicked: {
                            search.guruDiscover(resultRow.model.songID)
                            popover.close()
                            Scenes.open("guruDiscover")
                        }
                    }
                }
            }
        }
    }
}
