import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One found song in the grid: the cover with its preview, pin, menu and remove controls,
// position and source badges, then title, artist, the context line and the match meter.
// Pinned and playing are read from the engine and the preview player, never kept here.
Item {
    id: card
    required property GuruDiscoverView view
    required property var row
    // A dimmed list (found for other seeds) takes no clicks, so it shows no hover controls.
    property bool hover: (hoverHandler.hovered && !view.listIsStale) || menu.visible
    property bool shown: false
    readonly property bool pinned: row.pinned
    readonly property bool playing: view.preview.playingID === row.key
    readonly property bool coming: view.preview.loadingID === row.key
    readonly property bool hasPreview: row.previewUrl !== ""
    // The outline, whose corners the focus ring follows.
    readonly property Item outline: outlineShape

    implicitHeight: column.implicitHeight + 20
    opacity: shown ? 1 : 0
    transform: Translate { y: card.shown ? 0 : 14; Behavior on y { SpringAnimation { spring: 4; damping: 1 } } }
    Behavior on opacity { NumberAnimation { duration: 350 } }
    Timer {
        running: true
        interval: Math.min(600, 30 * card.row.index)
        onTriggered: card.shown = true
    }

    // What the keyboard asks of the card: its preview played or stopped, and its song
    // actions menu under the menu button's place, the focus coming back to `from` when it
    // closes. A card reached before its turn to fade in shows at once.
    function togglePreview() {
        if (card.hasPreview)
            card.view.preview.toggle(card.row.key, card.row.previewUrl)
    }
    function openMenu(from) {
        menu.songID = card.row.key
        menu.focusBack = from
        menu.popup(coverArea, coverArea.width - 8 - 2 * 26 - 4, 8 + 26 + 4)
    }

    HoverHandler { id: hoverHandler }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => { menu.songID = card.row.key; menu.popup(card, point.position.x, point.position.y) }
    }

    Rectangle {
        id: outlineShape
        anchors.fill: parent
        radius: 18
        color: Theme.alpha("white", card.hover ? 0.06 : 0.025)
        border.width: 1
        border.color: card.pinned ? Theme.alpha(Theme.orange, 0.6) : Theme.alpha("white", 0.05)
        Behavior on color { ColorAnimation { duration: 180 } }
    }

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8

        Item {
            id: coverArea
            width: parent.width
            height: width
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: card.hover ? 8 : 4
                anchors.bottomMargin: card.hover ? -8 : -4
                radius: 12
                color: Theme.alpha("black", card.hover ? 0.3 : 0.2)
            }
            CoverArt {
                anchors.fill: parent
                source: card.row.coverUrl
                placeholder: card.row.placeholder
                cornerRadius: 12
                scale: card.hover ? 1.03 : 1
                Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                visible: card.hover || card.playing || card.coming || card.pinned
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.45) }
                    GradientStop { position: 0.5; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.55) }
                }
            }
            // The cover's buttons show under the pointer and are the pointer's alone: Tab
            // stops at the card, whose Space plays the preview and whose menu holds the rest.
            PreviewButton {
                objectName: "preview"
                focusPolicy: Qt.NoFocus
                anchors.centerIn: parent
                width: 52
                height: 52
                visible: (card.hover || card.playing || card.coming) && card.hasPreview
                playing: card.playing
                coming: card.coming
                silent: card.view.preview.soundOff
                silentHelp: card.view.preview.soundOffHelp
                progress: card.playing ? card.view.preview.progress : 0
                onClicked: card.togglePreview()
            }
            RoundGlassButton {
                objectName: "pin"
                focusPolicy: Qt.NoFocus
                x: 8
                y: 8
                visible: card.hover || card.pinned
                symbol: card.pinned ? "pin.fill" : "pin"
                symbolColor: card.pinned ? Theme.orange : "white"
                help: card.pinned ? "Unpin" : "Pin: keep when you regenerate"
                onClicked: card.view.togglePin(card.row.key)
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 8
                y: 8
                spacing: 4
                RoundGlassButton {
                    objectName: "menuButton"
                    focusPolicy: Qt.NoFocus
                    visible: card.hover
                    symbol: "ellipsis"
                    onClicked: { menu.songID = card.row.key; menu.popup(this, 0, height + 4) }
                }
                RoundGlassButton {
                    objectName: "remove"
                    focusPolicy: Qt.NoFocus
                    visible: card.hover
                    symbol: "xmark"
                    symbolSize: 11
                    help: "Remove and replace"
                    onClicked: card.view.remove(card.row.key)
                }
                Rectangle {
                    visible: !card.hover
                    height: 26
                    width: Math.max(26, position.implicitWidth + (card.row.index >= 9 ? 12 : 0))
                    radius: 13
                    color: Qt.rgba(0.12, 0.12, 0.14, 0.6)
                    border.width: 1
                    border.color: Theme.alpha("white", 0.12)
                    Text {
                        id: position
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: card.row.index + 1
                        color: "white"
                        font.pixelSize: 11
                        font.weight: Font.Black
                    }
                }
            }
            CardBadges {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                sources: card.row.sources
                owned: card.row.owned
                stars: card.row.stars
                libraryHelp: card.row.libraryHelp
                artist: card.row.artist
                title: card.row.title
            }
        }

        Column {
            width: parent.width
            spacing: 2
            Text {
                textFormat: Text.PlainText
                objectName: "cardTitle"
                width: parent.width
                text: card.row.title
                color: Theme.text
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                objectName: "cardArtist"
                width: parent.width
                text: card.row.artist
                color: Theme.textSecondary
                font.pixelSize: 13
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: card.row.contextLine
                color: Theme.textTertiary
                font.pixelSize: 11
                elide: Text.ElideRight
                HoverHandler { id: reasonHover }
                HoverHelp { text: card.row.reasonsHelp; hovered: reasonHover.hovered }
            }
        }
        MatchMeter {
            width: parent.width
            value: card.row.strength
            text: card.row.meterText
            detail: card.row.explanation
        }
    }

    SongActionsMenu { id: menu; view: card.view }
}
