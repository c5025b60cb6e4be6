import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// Up Next: the header with count and length, the queue's status banner with the one
// button that fits, then the playing row and the queued rows, or the hint that says why
// Up Next is empty. Rows are dragged to a new place; Esc shows the playing song again.
Item {
    id: upNext
    required property QtObject appModel
    readonly property alias view: upNextView
    readonly property alias list: rows
    readonly property alias menu: menu
    signal openWindow(string id)

    // The drag in progress: the row's offset, its pull and where it would land.
    property int dragFrom: -1
    property int dragTo: -1
    property real dragPull: 0
    readonly property real rowHeight: 56

    UpNextView {
        id: upNextView
        appModel: upNext.appModel
        onRowsReplaced: upNext.showTop()
    }
    // A new list opens at its top, the playing row in view. The header (card, hint, playing
    // row) settles its height only after the rows arrive, so the list keeps to its top
    // while the header changes, for a moment after the new list came.
    Timer {
        id: keepTop
        interval: 400
    }
    function showTop() {
        rows.positionViewAtBeginning()
        keepTop.restart()
    }
    // A row's menu acts on its song; the playing row's closes when another song plays.
    SongMenu {
        id: menu
        property bool forPlaying: false
        showing: forPlaying ? (upNextView.playing.id ?? "") : songID
        onChosen: (action) => {
            const win = upNextView.run(action, songID)
            if (win !== "")
                upNext.openWindow(win)
        }
    }

    Column {
        id: top
        width: parent.width
        spacing: 8

        Item {
            width: parent.width
            height: title.implicitHeight
            Text {
                id: title
                text: "Up Next"
                color: Theme.text
                font.pixelSize: 18
                font.weight: Font.Black
                font.letterSpacing: -0.3
            }
            Text {
                textFormat: Text.PlainText
                objectName: "summary"
                anchors.right: parent.right
                anchors.baseline: title.baseline
                text: upNextView.summary
                color: Theme.textSecondary
                font.pixelSize: 12
            }
        }

        Rectangle {
            id: banner
            objectName: "banner"
            readonly property var info: upNextView.banner
            readonly property color tone: info.tone === "grey" ? Theme.textSecondary : Theme.orange
            visible: info.text !== undefined
            width: parent.width
            height: bannerRow.implicitHeight + 16
            radius: 8
            color: Theme.alpha(tone, 0.12)
            Row {
                id: bannerRow
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 8
                SymbolIcon {
                    id: bannerSymbol
                    name: banner.info.symbol || ""
                    size: 12
                    color: banner.tone
                }
                Text {
                    id: bannerText
                    textFormat: Text.PlainText
                    objectName: "bannerText"
                    width: parent.width - bannerSymbol.width - (bannerButton.visible ? bannerButton.width + 16 : 8)
                    text: banner.info.text || ""
                    color: banner.tone
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
                PlainButton {
                    id: bannerButton
                    objectName: "bannerButton"
                    visible: (banner.info.button || "") !== ""
                    text: banner.info.button || ""
                    help: banner.info.help || ""
                    size: 12
                    weight: Font.DemiBold
                    onClicked: upNextView.bannerAction()
                }
            }
        }
    }

    ListView {
        id: rows
        objectName: "upNextRows"
        layer.enabled: Motion.keepsStillPanels
        anchors.top: top.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: upNextView.rows
        boundsBehavior: Flickable.StopAtBounds
        interactive: upNext.dragFrom < 0
        // No row is current: the rows are the pointer's, and the list itself takes the focus
        // (a click, a row's menu), for Esc. A current row would take that focus in its
        // place, and the focus ring would scroll the list to it, away from where the user
        // was (the first row, most often).
        currentIndex: -1
        // Rows are not reused: a reused row whose song moved out of view (the engine's
        // moves, a drag to below the fold) could stay drawn where it stood, over the row
        // that took its place, until the list was replaced.
        // Rows are made when they come into view, none ahead: songs leave and lists are
        // replaced while it plays, and a row still being made ahead when its song left
        // would stay asked for until the list is replaced or the window goes (a warning).
        cacheBuffer: 0
        ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AsNeeded }
        // The card, the hint and the playing row scroll with the queued songs: in a short
        // window the card would otherwise leave the list no room, and the songs could not
        // be reached at all.
        header: Column {
            readonly property Item playingRow: playingSong
            width: rows.width
            spacing: 8
            bottomPadding: 2
            // Below the header and the banner: help for an empty or small library.
            GrowLibraryCard {
                width: parent.width
                appModel: upNext.appModel
                onOpenWindow: (id) => upNext.openWindow(id)
            }

            Text {
                textFormat: Text.PlainText
                objectName: "hint"
                visible: upNextView.hint !== ""
                width: parent.width
                topPadding: 8
                bottomPadding: 8
                text: upNextView.hint
                color: Theme.textSecondary
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
            // The playing song heads the list while Up Next holds songs (or while the last
            // song of a review list plays).
            PlayingRow {
                id: playingSong
                width: parent.width
                view: upNextView
                visible: upNextView.playing.id !== undefined
            }
        }
        Keys.onEscapePressed: upNextView.select("")
        // Up and Down move the selection, and the list follows it: the row now shown comes
        // whole into view, or the playing row once the playing song is shown again.
        keyNavigationEnabled: false
        Keys.onUpPressed: (event) => upNext.stepSelection(-1, event)
        Keys.onDownPressed: (event) => upNext.stepSelection(1, event)
        // Whether the list shows its top. The header grows upwards (the playing row comes
        // once Up Next holds songs, the card or the hint goes): a list at its top stays at
        // its top then, the playing row whole; a list scrolled elsewhere stays where it is.
        property bool showsTop: true
        onContentYChanged: showsTop = contentY <= originY + 0.5
        onOriginYChanged: if (keepTop.running || showsTop) positionViewAtBeginning()
        onContentHeightChanged: if (keepTop.running) positionViewAtBeginning()
        onMovementStarted: keepTop.stop()

        move: Transition { NumberAnimation { properties: "y"; duration: 180; easing.type: Easing.OutCubic } }
        displaced: Transition { NumberAnimation { properties: "y"; duration: 180; easing.type: Easing.OutCubic } }

        delegate: UpNextRow {
            width: rows.width
            view: upNextView
            dragFrom: upNext.dragFrom
            dragTo: upNext.dragTo
            pull: upNext.dragPull
            onWindowRequested: (id) => { if (id !== "") upNext.openWindow(id) }
            onDragMoved: (from, dy) => upNext.dragUpdate(from, dy)
            onDragEnded: (from, dy) => upNext.dragFinish(from)
        }
    }

    // A right-click on the list opens the menu of the song under the pointer at the release.
    // It is taken here, over the list, and not by the row: the list still gliding from the
    // wheel would take the press itself to stop and leave the row without it, and a row that
    // glides out of view while the button is down is gone, with its handlers, by the release.
    Item {
        anchors.fill: rows
        ContextTap {
            objectName: "upNextContextTap"
            onMenuRequested: (position) => {
                rows.cancelFlick()
                upNext.showMenuAt(parent.mapToItem(null, position.x, position.y))
            }
        }
    }

    // The menu of the song under the point of the window: a queued row's, or the playing
    // row's.
    function showMenuAt(scenePoint) {
        const inContent = rows.contentItem.mapFromItem(null, scenePoint.x, scenePoint.y)
        const row = rows.itemAt(inContent.x, inContent.y)
        // The menu opens at the list: a row found while the list settles may be on its way
        // out of the window.
        if (row && row.objectName.startsWith("row:")) {
            showRowMenu(rows, rows.mapFromItem(null, scenePoint.x, scenePoint.y), row.id)
            return
        }
        const playing = rows.headerItem ? rows.headerItem.playingRow : null
        if (playing && playing.visible) {
            const at = playing.mapFromItem(null, scenePoint.x, scenePoint.y)
            if (playing.contains(at))
                showPlayingMenu(playing, at)
        }
    }
    function showRowMenu(target, at, songID) {
        rows.forceActiveFocus()
        menu.forPlaying = false
        menu.songID = songID
        menu.show(upNextView.rowMenu(songID), target, at.x, at.y)
    }
    function showPlayingMenu(target, at) {
        menu.forPlaying = true
        menu.songID = upNextView.playing.id ?? ""
        menu.show(upNextView.playingMenu(), target, at.x, at.y)
    }

    TapHandler {
        // A click anywhere in the list gives it the focus, so Esc reaches it.
        onTapped: rows.forceActiveFocus()
        grabPermissions: PointerHandler.TakeOverForbidden
        gesturePolicy: TapHandler.DragThreshold
    }

    function stepSelection(by, event) {
        event.accepted = true
        if (dragFrom >= 0)
            return
        const at = upNextView.step(by)
        keepTop.stop()
        if (at < 0)
            rows.positionViewAtBeginning()
        else
            rows.positionViewAtIndex(at, ListView.Contain)
    }

    function dragUpdate(from, dy) {
        dragFrom = from
        dragPull = dy
        dragTo = Math.max(0, Math.min(upNextView.count - 1, from + Math.round(dy / rowHeight)))
    }
    function dragFinish(from) {
        const to = dragTo
        dragFrom = -1
        dragTo = -1
        dragPull = 0
        if (to >= 0 && to !== from)
            upNextView.moveRow(from, to)
    }
}
