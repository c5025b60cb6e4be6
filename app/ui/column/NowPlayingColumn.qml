import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The main window's left column: the playing song's cover with the Guru button, its
// title and details, the rating row (or the streamed-song row), the action bar, and Up
// Next below. Everything follows the model's playing song. `openWindow` asks the window
// to open one of its other windows ("guruDiscover", "vibes", "crowd", "years", …).
Item {
    id: column
    required property QtObject appModel
    readonly property alias view: nowView
    readonly property alias upNext: upNextList
    signal openWindow(string id)

    implicitWidth: 310
    implicitHeight: 760

    NowPlayingView {
        id: nowView
        appModel: column.appModel
    }
    // The menus act on the song they were opened for; the cover's closes when another
    // song plays.
    SongMenu {
        id: coverMenu
        objectName: "coverMenu"
        showing: nowView.songID
        onChosen: (action) => {
            const win = nowView.run(action, coverMenu.songID)
            if (win !== "")
                column.openWindow(win)
        }
    }
    ThemedMenu {
        id: guruMenu
        objectName: "guruMenu"
        property string songID
        ThemedMenuItem {
            objectName: "guruMe"
            text: nowView.guruMeTitle
            enabled: nowView.guruMeEnabled
            onTriggered: nowView.run("guruMe", guruMenu.songID)
        }
        ThemedMenuSeparator {}
        ThemedMenu {
            objectName: "guruStyleMenu"
            title: "Style"
            ThemedMenuItem {
                current: nowView.guruStyle === "orb"
                text: (current ? "\u2713 " : "    ") + "Glass Orb"
                onTriggered: nowView.guruStyle = "orb"
            }
            ThemedMenuItem {
                current: nowView.guruStyle === "jewel"
                text: (current ? "\u2713 " : "    ") + "Jewel with Glint"
                onTriggered: nowView.guruStyle = "jewel"
            }
            ThemedMenuItem {
                current: nowView.guruStyle === "aurora"
                text: (current ? "\u2713 " : "    ") + "Aurora"
                onTriggered: nowView.guruStyle = "aurora"
            }
        }
        ThemedMenuSeparator {}
        ThemedMenuItem {
            objectName: "hideGuruButton"
            text: "Hide Guru Button"
            onTriggered: nowView.showsGuruButton = false
        }
    }

    Column {
        id: stack
        width: parent.width
        spacing: 14

        // The cover, with its shadow and the Guru button.
        Item {
            id: coverBox
            objectName: "cover"
            width: Math.min(parent.width, 300)
            height: width

            // The cover is a rounded square whatever it shows, so its shadow is drawn from
            // that shape alone: no copy of the cover and no blur passes.
            RectangularGlow {
                x: 0
                y: 12
                width: coverView.width
                height: coverView.height
                visible: GraphicsInfo.api !== GraphicsInfo.Software
                color: Qt.rgba(0, 0, 0, 0.6)
                glowRadius: 11
                spread: 0
                cornerRadius: coverView.radius + glowRadius
            }
            RowCoverView {
                id: coverView
                anchors.fill: parent
                size: coverBox.width
                radius: 14
                source: column.appModel ? column.appModel.artwork : ""
                placeholder: nowView.placeholder
            }
            ContextTap {
                onMenuRequested: (position) => {
                    coverMenu.songID = nowView.songID
                    coverMenu.show(nowView.coverMenu(), coverBox, position.x, position.y)
                }
            }
            AbstractButton {
                id: guruButton
                objectName: "guruStar"
                // Above the cover's right-click area, so the button's own menu opens.
                z: 101
                visible: nowView.hasSong && nowView.showsGuruButton
                x: 10
                y: parent.height - height - 10
                width: 40
                height: 40
                hoverEnabled: true
                HoverHelp { text: "Guru Discover: songs like this in Apple Music (Ctrl+G)"; hovered: guruButton.hovered }
                onClicked: column.openWindow(nowView.run("guruDiscover"))
                // Only the disc is the button, for a click, a right-click and the pointer alike.
                containmentMask: guruFace.discShape
                ContextTap {
                    containmentMask: guruFace.discShape
                    onMenuRequested: (position) => {
                        guruMenu.songID = nowView.songID
                        guruMenu.popup(guruButton, position.x, position.y)
                    }
                }
                background: null
                contentItem: GuruStarBadge { id: guruFace; style: nowView.guruStyle; size: 40 }
            }
        }

        // Title block.
        Column {
            width: parent.width
            spacing: 3
            Text {
                objectName: "nothingPlaying"
                visible: !nowView.hasSong
                text: "Nothing playing"
                color: Theme.textSecondary
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                objectName: "songTitle"
                visible: nowView.hasSong
                width: parent.width
                text: nowView.title
                color: Theme.text
                font.pixelSize: 22
                font.weight: Font.Bold
                font.letterSpacing: -0.4
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                visible: nowView.hasSong
                width: parent.width
                text: nowView.artist
                color: Qt.rgba(209 / 255, 209 / 255, 214 / 255, 1)
                font.pixelSize: 16
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                objectName: "details"
                visible: nowView.hasSong
                width: parent.width
                text: nowView.details
                color: Theme.textSecondary
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }

        // Rating row, or the streamed-song row.
        Item {
            width: parent.width
            height: nowView.streamed ? streamedRow.implicitHeight : 26
            StreamedSongRow {
                id: streamedRow
                visible: nowView.streamed
                width: parent.width
                view: nowView
                appModel: column.appModel
            }
            StarRatingView {
                objectName: "columnStars"
                visible: !nowView.streamed
                anchors.verticalCenter: parent.verticalCenter
                stars: nowView.stars
                size: 19
                onRate: (n) => nowView.rate(n)
            }
            Row {
                visible: nowView.hasSong && nowView.inLibrary
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                FavoriteToggles {
                    objectName: "columnFavourites"
                    anchors.verticalCenter: parent.verticalCenter
                    favorited: nowView.favorited
                    disliked: nowView.disliked
                    onToggleFavorite: nowView.toggleFavourite()
                    onToggleDislike: nowView.toggleDislike()
                }
                ShareSongButton {
                    anchors.verticalCenter: parent.verticalCenter
                    appModel: column.appModel
                    songID: nowView.songID
                }
            }
        }

        NowActionBar {
            width: parent.width
            view: nowView
            onOpenWindow: (id) => column.openWindow(id)
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.panelBorder
        }
    }

    UpNextList {
        id: upNextList
        objectName: "upNext"
        anchors.top: stack.bottom
        anchors.topMargin: 14
        anchors.bottom: parent.bottom
        width: parent.width
        appModel: column.appModel
        onOpenWindow: (id) => column.openWindow(id)
    }
}
