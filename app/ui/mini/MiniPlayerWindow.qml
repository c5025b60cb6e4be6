import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tavorin.Ui

// The mini player: a small frameless window, optionally above other windows and
// translucent, showing the song the app acts on, its controls and the next songs of Up
// Next over the playing song's blurred cover. A click on the artwork goes back to the
// main window; a right-click anywhere else offers the window options.
Window {
    id: window
    required property QtObject appModel
    readonly property MiniPlayerSettings prefs: MiniPlayerSettings
    readonly property alias view: view

    objectName: "mini"
    title: "Tavorin Mini Player"
    width: 420
    minimumWidth: Math.max(380, ratingRow.width + 122)
    // The height is the content's: it grows and shrinks with what the window shows, and a
    // person resizes only the width. The limits move before the height, in the order that
    // lets the window system accept the new height.
    // A pill that stays (a failure, work in progress) gets a strip of its own below the
    // content, so it never covers the last row; a passing one floats over the bottom edge.
    readonly property int fitHeight: Math.ceil(Math.max(120, content.implicitHeight + (view.pillLasts ? pill.height + 6 : 0)))
    function fit() {
        const h = window.fitHeight
        if (h > window.maximumHeight) {
            window.maximumHeight = h
            window.minimumHeight = h
        } else {
            window.minimumHeight = h
            window.maximumHeight = h
        }
        window.height = h
        // Grown past the screen's bottom: moved up, so all of it stays in view.
        frameSaver.keepOnScreen()
    }
    onFitHeightChanged: fit()
    Component.onCompleted: fit()
    flags: Qt.Window | Qt.FramelessWindowHint | (prefs.onTop ? Qt.WindowStaysOnTopHint : 0)
    opacity: prefs.opacity
    color: Theme.background

    MiniPlayerView { id: view; appModel: window.appModel }
    WindowFrameSaver { id: frameSaver; window: window; name: "mini"; restoresHeight: false }

    onVisibleChanged: {
        if (!visible)
            return
        view.appeared()
        frameSaver.keepOnScreen()
    }

    MiniBackdrop {
        anchors.fill: parent
        source: view.backdrop
    }

    // Dragging the background moves the window; a right-click opens the window options.
    TitleBarArea {
        anchors.fill: parent
        window: window
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => { if (mouse.button === Qt.RightButton) options.popup() }
    }

    MiniMenu {
        id: options
        objectName: "windowOptions"
        transientParent: window
        entries: view.windowOptions
        onChosen: (action) => view.perform(action, "")
    }
    // The shown song's menu (the artwork's) closes when another song shows; an Up Next
    // row's stays with its song.
    MiniMenu {
        id: songMenu
        objectName: "songMenu"
        transientParent: window
        property bool forShown: false
        showing: forShown ? view.songID : songID
        onChosen: (action) => view.perform(action, songID)
    }
    function showSongMenu(songID, isNext, tail) {
        songMenu.forShown = !isNext
        songMenu.songID = songID
        songMenu.entries = view.menuFor(songID, isNext).concat(tail)
        songMenu.popup()
    }

    Column {
        id: content
        x: 16
        width: window.width - 32
        topPadding: 6
        bottomPadding: 12
        spacing: 10

        // While the pointer rests over the strip, the transport and the rating row keep
        // their layout when another song comes: the position bar its length, the share and
        // Guru buttons their places (a song outside the library has no favourite toggles).
        HoverHandler { id: stripPointer }
        BarPin { id: pin; pointer: stripPointer; width: 0; height: 0 }
        property real transportWidth
        Binding on transportWidth {
            when: !pin.holding
            value: Math.min(content.width, ratingRow.width > 0 ? ratingRow.width + 90 : content.width) - 68
            restoreMode: Binding.RestoreNone
        }
        property bool togglesRoom
        Binding on togglesRoom {
            when: !pin.holding
            value: view.inLibrary
            restoreMode: Binding.RestoreNone
        }

        // The window's own buttons and the transport.
        Row {
            width: parent.width
            height: 32
            spacing: 14
            TrafficLights {
                window: window
                anchors.verticalCenter: parent.verticalCenter
            }
            MiniTransport {
                objectName: "miniTransport"
                visible: window.prefs.showsTransport
                anchors.verticalCenter: parent.verticalCenter
                width: content.transportWidth
                appModel: window.appModel
            }
        }

        Text {
            objectName: "nothingPlaying"
            visible: !view.hasSong
            width: parent.width
            height: 60
            text: "Nothing playing"
            color: Theme.textSecondary
            font.pixelSize: 15
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        // The song row: artwork and the info column.
        Row {
            visible: view.hasSong
            width: parent.width
            spacing: 14

            Item {
                id: art
                objectName: "miniArtwork"
                width: 76
                height: 76
                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: 5
                    radius: 10
                    color: Qt.rgba(0, 0, 0, 0.35)
                }
                RowCoverView {
                    anchors.fill: parent
                    size: 76
                    radius: 10
                    source: view.artwork
                    placeholder: view.placeholder
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.12)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: Qt.rgba(0, 0, 0, 0.55)
                    opacity: artHover.hovered ? 1 : 0
                    scale: artHover.hovered ? 1 : 0.85
                    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
                    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
                    SymbolIcon { anchors.centerIn: parent; name: "pip.exit"; size: 20; color: "white" }
                }
                HoverHandler { id: artHover }
                HoverHelp { text: "Back to the main window"; hovered: artHover.hovered }
                TapHandler { onTapped: MiniPlayerWindows.backToMainWindow() }
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: window.showSongMenu(view.songID, false, [{ action: "-", text: "", enabled: false }].concat(view.windowOptions))
                }
                Component.onCompleted: view.requestCover(view.songID)
            }

            Column {
                width: parent.width - 90
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 6
                    Text {
                        objectName: "selectedLabel"
                        visible: view.selected
                        anchors.verticalCenter: parent.verticalCenter
                        text: "SELECTED"
                        color: Theme.blue
                        font.pixelSize: 10
                        font.weight: Font.Black
                        font.letterSpacing: 0.6
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "miniTitle"
                        width: parent.width - (view.selected ? 66 : 0)
                        text: view.title
                        color: Theme.text
                        font.pixelSize: 17
                        font.weight: Font.Black
                        font.letterSpacing: -0.2
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "miniSubtitle"
                    width: parent.width
                    text: view.subtitle
                    color: Theme.textSecondary
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    id: ratingRow
                    objectName: "ratingRow"
                    spacing: 8
                    height: 28
                    StarRatingView {
                        anchors.verticalCenter: parent.verticalCenter
                        stars: view.stars >= 0 ? view.stars : undefined
                        size: 13
                        onRate: (n) => view.rate(n)
                    }
                    FavoriteToggles {
                        visible: content.togglesRoom
                        // Gone while the strip held its room: hidden, and no toggles.
                        opacity: view.inLibrary ? 1 : 0
                        enabled: view.inLibrary
                        anchors.verticalCenter: parent.verticalCenter
                        favorited: view.favorited
                        disliked: view.disliked
                        onToggleFavorite: view.toggleFavourite()
                        onToggleDislike: view.toggleDislike()
                    }
                    ShareSongButton {
                        anchors.verticalCenter: parent.verticalCenter
                        appModel: window.appModel
                        songID: view.songID
                    }
                    AbstractButton {
                        id: guru
                        objectName: "miniGuru"
                        visible: view.showsGuruButton
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        hoverEnabled: true
                        enabled: Scenes.has("guruDiscover")
                        HoverHelp { text: "Guru Discover: songs like this in Apple Music"; hovered: guru.hovered }
                        onClicked: view.openGuruDiscover()
                        background: null
                        // Only the disc is the button.
                        containmentMask: miniGuruFace.discShape
                        contentItem: GuruStarBadge {
                            id: miniGuruFace
                            style: view.guruStyle
                            size: 24
                            opacity: guru.enabled ? 1 : 0.45
                        }
                    }
                }
                // The library line: Add to Library, "Not in your library" or the crowd score.
                AbstractButton {
                    id: addButton
                    objectName: "miniAddToLibrary"
                    visible: view.libraryLine === "add"
                    enabled: !view.adding
                    height: 24
                    implicitWidth: addRow.implicitWidth + 20
                    hoverEnabled: true
                    onClicked: view.addToLibrary()
                    HoverHelp { text: "Not in your library: add it, then rate and tag it here"; hovered: addButton.hovered }
                    background: Rectangle { radius: 12; color: Theme.alpha("white", addButton.hovered ? 0.16 : 0.10); border.color: Theme.alpha("white", 0.14) }
                    contentItem: Row {
                        id: addRow
                        spacing: 5
                        leftPadding: 10
                        ThemedBusyIndicator { visible: view.adding; running: visible; width: 12; height: 12; anchors.verticalCenter: parent.verticalCenter }
                        SymbolIcon { visible: !view.adding; name: "plus"; size: 11; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                        Text { textFormat: Text.PlainText; text: view.adding ? "Adding\u2026" : "Add to Library"; color: "white"; font.pixelSize: 11; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                Text {
                    objectName: "notInLibrary"
                    visible: view.libraryLine === "notInLibrary"
                    text: "Not in your library"
                    color: Theme.textSecondary
                    font.pixelSize: 11
                }
                Text {
                    id: crowdLine
                    textFormat: Text.PlainText
                    objectName: "miniCrowd"
                    visible: view.libraryLine === "crowd"
                    text: view.crowdText
                    color: Theme.alpha(Theme.yellow, 0.55)
                    font.pixelSize: 11
                    HoverHandler { id: crowdHover; cursorShape: Qt.PointingHandCursor }
                    HoverHelp { text: view.crowdHelp; hovered: crowdHover.hovered }
                    TapHandler { onTapped: view.openCrowdPage(view.songID) }
                }
            }
        }

        MiniTags {
            objectName: "miniTags"
            visible: view.hasSong && window.prefs.showsTags
            width: parent.width
            view: window.view
        }

        // Up Next.
        Column {
            objectName: "miniUpNext"
            visible: view.hasSong && view.next.length > 0
            width: parent.width
            spacing: 4
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }
            Text {
                text: "UP NEXT"
                color: Theme.textTertiary
                font.pixelSize: 10
                font.weight: Font.Black
                font.letterSpacing: 1.4
            }
            Repeater {
                model: view.next
                delegate: MiniNext {
                    view: window.view
                    onMenuRequested: (songID) => window.showSongMenu(songID, true, [])
                }
            }
        }
    }

    // The status pill at the bottom edge: the model's status, else the save state.
    AbstractButton {
        id: pill
        objectName: "statusPill"
        visible: opacity > 0
        opacity: view.pillTone.length > 0 ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - height - 6
        height: 22
        implicitWidth: pillRow.implicitWidth + 20
        readonly property color tone: view.pillTone === "saving" ? Theme.orange
                                      : view.pillTone === "saved" ? Theme.green
                                      : view.pillTone === "failed" ? Theme.red : Theme.text
        hoverEnabled: true
        HoverHelp { text: view.pillText; hovered: pill.hovered }
        onClicked: view.dismissPill()
        // The other buttons stay on the pill too: the row under it opens no menu.
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.RightButton | Qt.MiddleButton }
        background: Rectangle { radius: 11; color: Qt.rgba(0.12, 0.12, 0.14, 0.85); border.color: Qt.rgba(1, 1, 1, 0.1) }
        contentItem: Row {
            id: pillRow
            spacing: 6
            leftPadding: 10
            Rectangle { width: 6; height: 6; radius: 3; color: pill.tone; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                objectName: "pillText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, window.width - 80)
                text: view.pillText
                color: pill.tone
                font.pixelSize: 11
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
        }
    }

    // Grips on the left and right edges: the width is the person's, the height the content's.
    WindowEdges { window: window; resizesHeight: false }

    AppWindowKit {}
}
