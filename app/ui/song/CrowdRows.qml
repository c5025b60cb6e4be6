import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// What the Last.fm crowd says about the shown song: one row, fetching, empty (why, and
// the action that helps) or the data (stars, vibes, Apple's genre, the Last.fm link).
Item {
    id: rows
    required property QtObject appModel
    readonly property alias view: crowd

    objectName: "crowdRows"
    visible: crowd.shown
    implicitHeight: crowd.row === "data" ? flow.implicitHeight : 26

    CrowdRowsView {
        id: crowd
        appModel: rows.appModel
    }

    component CrowdIcon: SymbolIcon {
        width: 24
        height: 26
        name: "sparkles"
        size: 17
        font.weight: Font.DemiBold
        color: Theme.orange
    }

    // Fetching or empty.
    Row {
        visible: crowd.row !== "data"
        width: parent.width
        height: 26
        spacing: 6
        CrowdIcon { opacity: 0.5 }
        ThemedBusyIndicator {
            visible: crowd.row === "fetching"
            running: visible
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
        }
        StatusLine {
            objectName: "crowdMessage"
            anchors.verticalCenter: parent.verticalCenter
            room: rows.width - 30 - (crowdButton.visible ? crowdButton.width + 6 : 0)
            text: crowd.message
            color: crowd.tone === "orange" ? Theme.orange : crowd.tone === "secondary" ? Theme.textSecondary : Theme.textTertiary
        }
        PlainButton {
            id: crowdButton
            objectName: "crowdButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: crowd.button !== ""
            text: crowd.button
            size: 12
            onClicked: crowd.act()
        }
    }

    // The data row.
    FlowLayout {
        id: flow
        visible: crowd.row === "data"
        width: parent.width
        spacing: 8
        lineSpacing: 4
        centered: true

        AbstractButton {
            id: iconButton
            implicitWidth: 20
            implicitHeight: 26
            hoverEnabled: true
            onClicked: crowd.openLastFM()
            HoverHelp { text: "Crowd rating and vibes from Last.fm: open this song on last.fm"; hovered: iconButton.hovered }
            background: null
            contentItem: Item { CrowdIcon { x: -2 } }
        }
        CrowdStarsView {
            visible: crowd.hasScore
            score: crowd.score
            size: 12
        }
        Row {
            visible: crowd.vibes.length > 0
            spacing: 8
            Text { visible: crowd.hasScore; text: "\u00B7"; color: Theme.textTertiary; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
            Text {
                id: vibesWord
                text: "Vibes"
                color: Theme.textSecondary
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
                HoverHandler { id: vibesHover }
                HoverHelp { text: "Vibes from Last.fm tags (the song's, or else the artist's)"; hovered: vibesHover.hovered }
            }
            Repeater {
                model: crowd.vibes
                Rectangle {
                    id: chip
                    required property var modelData
                    width: chipText.implicitWidth + 14
                    height: chipText.implicitHeight + 4
                    radius: height / 2
                    color: Theme.alpha(Theme.orange, 0.12)
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        id: chipText
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: chip.modelData.text
                        color: Theme.orange
                        font.pixelSize: 12
                    }
                    HoverHandler { id: chipHover }
                    HoverHelp { text: chip.modelData.help; hovered: chipHover.hovered }
                }
            }
        }
        Row {
            visible: crowd.genre.official !== undefined
            spacing: 8
            Text {
                visible: crowd.hasScore || crowd.vibes.length > 0
                text: "\u00B7"
                color: Theme.textTertiary
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            GenreSuggestionRow {
                info: crowd.genre
                onChange: crowd.changeGenre()
                onAdd: crowd.addGenre()
            }
        }
        LastFMLink {
            visible: crowd.hasScore || crowd.vibes.length > 0
            url: crowd.lastFMUrl
            text: "Last.fm"
            size: 11
        }
        Row {
            objectName: "crowdOffer"
            visible: crowd.showsOffer
            spacing: 6
            Text {
                text: "Crowd data ready"
                color: Theme.textTertiary
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainButton {
                objectName: "fetchAsSongsPlay"
                anchors.verticalCenter: parent.verticalCenter
                text: "Fetch as Songs Play"
                size: 12
                onClicked: crowd.fetchAsSongsPlay()
            }
        }
    }
}
