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

    // The keyboard's way through the results: Down from the field reaches the first row,
    // Down and Up move from row to row with the focus on the same button of the next row,
    // and Up from the first row goes back to the field. The row that holds the focus is
    // highlighted and scrolled into view.
    function moveTo(index, slot) {
        if (index < 0) {
            results.currentIndex = -1
            field.field.forceActiveFocus(Qt.BacktabFocusReason)
            return
        }
        if (index >= results.count)
            return
        results.currentIndex = index
        results.positionViewAtIndex(index, ListView.Contain)
        const row = results.itemAtIndex(index)
        if (row)
            row.focusButton(slot)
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
            Keys.onDownPressed: popover.moveTo(0, 0)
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
            ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AlwaysOn; visible: results.height > 0 }
            delegate: FocusScope {
                id: resultRow
                required property var model
                required property int index
                // The row whose button holds the keyboard focus.
                readonly property bool highlighted: activeFocus
                objectName: "searchRow:" + model.songID
                width: results.width - 12
                height: 46
                onActiveFocusChanged: if (activeFocus) results.currentIndex = index
                // Its button at that place (the first one that can act, if that one cannot).
                function focusButton(slot) {
                    const all = [playNextButton, albumButton, guruButton]
                    const usable = all.filter(b => b.enabled)
                    if (usable.length > 0)
                        (all[slot] && all[slot].enabled ? all[slot] : usable[0]).forceActiveFocus(Qt.TabFocusReason)
                }
                function focusedSlot() {
                    return Math.max(0, [playNextButton, albumButton, guruButton].findIndex(b => b.activeFocus))
                }
                Keys.onDownPressed: popover.moveTo(index + 1, focusedSlot())
                Keys.onUpPressed: popover.moveTo(index - 1, focusedSlot())
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: rowHover.hovered ? Theme.alpha("white", 0.05) : "transparent"
                }
                Rectangle {
                    objectName: "searchRowHighlight"
                    anchors.fill: parent
                    visible: resultRow.highlighted
                    radius: 6
                    color: Theme.alpha(Theme.blue, 0.22)
                }
                HoverHandler { id: rowHover }
                function showMenu(x, y) {
                    rowMenu.songID = resultRow.model.songID
                    rowMenu.show(search.rowMenu(resultRow.model.songID), resultRow, x, y)
                }
                ContextTap {
                    keys: false
                    onMenuRequested: (position) => resultRow.showMenu(position.x, position.y)
                }
                // The Menu key and Shift+F10 on a button of the row: its menu, below the button.
                Keys.onPressed: (event) => {
                    if (!FocusRings.asksForMenu(event.key, event.modifiers))
                        return
                    event.accepted = true
                    const focused = resultRow.Window.activeFocusItem
                    const at = focused && focused !== resultRow ? focused.mapToItem(resultRow, 0, focused.height + 2)
                                                                : Qt.point(0, resultRow.height)
                    resultRow.showMenu(at.x, at.y)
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
                        id: playNextButton
                        symbol: "text.line.first.and.arrowtriangle.forward"
                        help: "Play next"
                        enabled: search.canPlayNext
                        onClicked: search.playNext(resultRow.model.songID)
                    }
                    IconButton {
                        id: albumButton
                        symbol: "square.stack"
                        help: resultRow.model.albumHelp
                        onClicked: search.playAlbumNext(resultRow.model.songID)
                    }
                    IconButton {
                        id: guruButton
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
