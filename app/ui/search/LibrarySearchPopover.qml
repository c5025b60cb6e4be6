import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// Finds songs of the library by title, artist and album as the user types; every hit
// offers its song actions on its buttons and its context menu.
ThemedPopover {
    id: popover
    required property QtObject appModel
    // Closes the popover once a song is sent to Guru Discover (the Discover window's own
    // search: the song becomes its seed, and the window it lies over shows it).
    property bool closesOnGuru: false
    function ran(action, window) {
        Scenes.open(window)
        if (action === "guruDiscover" && popover.closesOnGuru)
            popover.close()
    }

    objectName: "librarySearch"
    width: 480
    padding: 14
    focus: true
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

    SongMenu {
        id: rowMenu
        objectName: "searchRowMenu"
        property string songID
        onChosen: (action) => popover.ran(action, search.run(action, rowMenu.songID))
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
            // Rows made as they come into view: results that shrink as the user types (or
            // the window going at quit) never find a row half made past the list's edge.
            cacheBuffer: 0
            width: parent.width
            height: search.results.count > 0 ? 360 : 0
            clip: true
            spacing: 2
            model: search.results
            boundsBehavior: Flickable.StopAtBounds
            // New results start at the best match, not where the old list was scrolled.
            Connections {
                target: search
                function onResultsChanged() { results.positionViewAtBeginning() }
            }
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn; visible: results.height > 0 }
            delegate: Item {
                id: resultRow
                required property var model
                objectName: "searchRow:" + model.songID
                width: results.width - 12
                height: 46
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: rowHover.hovered ? Theme.alpha("white", 0.05) : "transparent"
                }
                HoverHandler { id: rowHover }
                ContextTap {
                    onMenuRequested: (position) => {
                        rowMenu.songID = resultRow.model.songID
                        rowMenu.show(search.rowMenu(resultRow.model.songID), resultRow, position.x, position.y)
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
                        textFormat: Text.PlainText
                        width: parent.width
                        text: resultRow.model.title
                        color: Theme.text
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        textFormat: Text.PlainText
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
                        objectName: "searchGuru"
                        symbol: "sparkles"
                        help: "Guru Discover: songs like this in Apple Music"
                        enabled: resultRow.model.guruEnabled
                        onClicked: popover.ran("guruDiscover", search.run("guruDiscover", resultRow.model.songID))
                    }
                }
            }
        }
    }
}
