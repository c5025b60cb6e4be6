import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The card of the shown song (the playing song, or the one picked in Up Next): cover,
// artist and title, stars, favourites and sharing, its tag block and length, the
// original-year line, the crowd rows, the Claude strip and its names as pills. Blue
// while another song than the playing one is shown.
Rectangle {
    id: panel
    required property QtObject appModel
    readonly property alias view: songView
    readonly property alias names: namesModel
    signal openWindow(string id)

    objectName: "thisSongPanel"
    implicitHeight: stack.implicitHeight + 18 + 20
    radius: 20
    color: Theme.panel
    border.width: 1.5
    border.color: songView.isOther ? Theme.alpha(Theme.blue, 0.85) : Theme.alpha(Theme.green, 0.35)
    Behavior on border.color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    ThisSongView {
        id: songView
        appModel: panel.appModel
    }
    SongNamesModel {
        id: namesModel
        appModel: panel.appModel
    }

    Column {
        id: stack
        x: 22
        y: 18
        width: panel.width - 44
        spacing: 12
        // A row that appears, goes or changes height moves the rows below it at once, not at
        // the next frame: until then a row just shown would sit where it was last placed
        // (over the header row for one never shown before) and take a click meant for what
        // the pointer rests on, such as the cover.
        Component.onCompleted: {
            for (let i = 0; i < children.length; ++i) {
                children[i].visibleChanged.connect(() => stack.forceLayout())
                children[i].heightChanged.connect(() => stack.forceLayout())
            }
        }

        // Header row.
        Item {
            id: header
            width: parent.width
            height: 44

            Item {
                id: thumb
                objectName: "thumb"
                width: 44
                height: 44
                RowCoverView {
                    anchors.fill: parent
                    size: 44
                    source: songView.cover
                    placeholder: songView.placeholder
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Qt.rgba(0, 0, 0, 0.55)
                    opacity: thumbHover.hovered ? 1 : 0
                    scale: thumbHover.hovered ? 1 : 0.85
                    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
                    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
                    SymbolIcon { anchors.centerIn: parent; name: "pip.enter"; size: 17; color: "white" }
                }
                HoverHandler { id: thumbHover }
                HoverHelp { text: "Shrink to the Mini Player (Ctrl+Alt+M)"; hovered: thumbHover.hovered }
                Accessible.role: Accessible.Button
                Accessible.name: "Shrink to the Mini Player"
                TapHandler { onTapped: MiniPlayerWindows.open() }
            }

            Column {
                id: titles
                anchors.left: thumb.right
                anchors.leftMargin: 12
                anchors.right: controls.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Row {
                    width: parent.width
                    spacing: 10
                    Text {
                        id: artistLine
                        textFormat: Text.PlainText
                        objectName: "panelArtist"
                        width: Math.min(implicitWidth, parent.width - (backButton.visible ? backButton.width + 10 : 0))
                        text: songView.artistLine
                        color: songView.isOther ? Theme.blue : Theme.green
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        font.letterSpacing: 0.6
                        elide: Text.ElideRight
                        HoverHandler { id: artistHover }
                        HoverHelp { text: songView.artistHelp; hovered: artistHover.hovered }
                    }
                    PlainButton {
                        id: backButton
                        objectName: "backToPlaying"
                        visible: songView.isOther
                        text: "Back to playing song"
                        help: "Esc"
                        color: Theme.textSecondary
                        size: 12
                        weight: Font.DemiBold
                        onClicked: songView.backToPlaying()
                    }
                }
                StatusLine {
                    objectName: "panelTitle"
                    room: parent.width
                    text: songView.title
                    color: Theme.text
                    font.pixelSize: 20
                    font.weight: Font.Black
                    font.letterSpacing: -0.4
                }
            }

            Row {
                id: controls
                anchors.right: blockBox.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                StarRatingView {
                    objectName: "panelStars"
                    anchors.verticalCenter: parent.verticalCenter
                    stars: songView.stars
                    size: 19
                    onRate: (n) => songView.rate(n)
                }
                VersionsPill {
                    objectName: "panelVersions"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: songView.versionsText !== ""
                    text: songView.versionsText
                    help: "Other versions of this song in your library (remixes, live, remasters…)"
                    appModel: songView.appModel
                    songID: songView.songID
                }
                Row {
                    visible: songView.librarySong
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    FavoriteToggles {
                        objectName: "panelFavourites"
                        anchors.verticalCenter: parent.verticalCenter
                        favorited: songView.favorited
                        disliked: songView.disliked
                        onToggleFavorite: songView.toggleFavourite()
                        onToggleDislike: songView.toggleDislike()
                    }
                    ShareSongButton {
                        anchors.verticalCenter: parent.verticalCenter
                        appModel: panel.appModel
                        songID: songView.songID
                    }
                }
            }

            Rectangle {
                id: blockBox
                objectName: "tagBlockBox"
                anchors.right: counter.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(blockText.implicitWidth + 20, Math.max(120, header.width * 0.3))
                // At most two lines show; the whole block is still there to select and copy.
                height: blockText.height + 12
                radius: 8
                color: Theme.background
                border.width: 1
                border.color: Theme.controlBorder
                TextEdit {
                    id: blockText
                    objectName: "tagBlock"
                    x: 10
                    y: 6
                    width: parent.width - 20
                    height: Math.min(implicitHeight, 2 * lineHeight)
                    clip: true
                    text: songView.tagBlock
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    readonly property real lineHeight: blockMetrics.lineSpacing
                    color: Qt.rgba(209 / 255, 209 / 255, 214 / 255, 1)
                    font.family: "DejaVu Sans Mono"
                    font.pixelSize: 12
                }
                FontMetrics {
                    id: blockMetrics
                    font: blockText.font
                }
            }
            Text {
                id: counter
                textFormat: Text.PlainText
                objectName: "blockCounter"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: songView.counter
                color: Theme.textSecondary
                font.pixelSize: 12
            }
        }

        OriginalYearLine {
            visible: songView.yearLineShown
            releasedText: songView.yearText
            original: songView.originalYear
        }

        Row {
            objectName: "streamingNotice"
            visible: songView.streamedShown
            spacing: 8
            SymbolIcon { anchors.verticalCenter: parent.verticalCenter; name: "icloud"; size: 12; color: Theme.textSecondary }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Streaming from Apple Music: not in your library."
                color: Theme.textSecondary
                font.pixelSize: 12
            }
            PlainButton {
                anchors.verticalCenter: parent.verticalCenter
                text: songView.adding
                size: 12
                weight: Font.Bold
                objectName: "panelAdd"
                help: "Add this song to your library so you can rate and tag it"
                enabled: songView.adding !== "Adding…"
                onClicked: songView.addToLibrary()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "to rate and tag it."
                color: Theme.textSecondary
                font.pixelSize: 12
            }
        }

        CrowdRows {
            width: parent.width
            appModel: panel.appModel
        }

        ClaudeSuggestionStrip {
            width: parent.width
            appModel: panel.appModel
            onOpenWindow: (id) => panel.openWindow(id)
        }

        SongNames {
            width: parent.width
            groups: namesModel
            enabled: songView.pillsEnabled
            opacity: songView.streamedShown ? 0.45 : 1
        }
    }
}
