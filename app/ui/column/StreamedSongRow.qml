import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The line in place of the rating row for a playing song that is not in the library:
// "Not in your library", its crowd rating from Last.fm, sharing, and a failed add's
// message with the ways out.
Column {
    id: streamed
    required property NowPlayingView view
    required property QtObject appModel

    objectName: "streamedRow"
    spacing: 6

    Item {
        width: parent.width
        height: 26
        SymbolIcon {
            id: cloud
            anchors.verticalCenter: parent.verticalCenter
            name: "icloud"
            size: 14
            color: Theme.textSecondary
            HoverHandler { id: cloudHover }
            HoverHelp { text: "Not in your library: add it, then rate and tag it here"; hovered: cloudHover.hovered }
        }
        Text {
            id: label
            textFormat: Text.PlainText
            objectName: "streamedLabel"
            anchors.left: cloud.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            readonly property real room: (crowdButton.visible ? crowdButton.x : share.x) - x - 10
            text: fullMetrics.width <= room ? "Not in your library" : shortMetrics.width <= room ? "Not in library" : ""
            color: Theme.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
            TextMetrics { id: fullMetrics; font: label.font; text: "Not in your library" }
            TextMetrics { id: shortMetrics; font: label.font; text: "Not in library" }
        }
        AbstractButton {
            id: crowdButton
            objectName: "streamedCrowd"
            visible: streamed.view.hasStreamedCrowd
            anchors.right: share.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            hoverEnabled: true
            onClicked: streamed.view.openStreamedCrowd()
            HoverHelp { text: streamed.view.streamedCrowdHelp; hovered: crowdButton.hovered }
            background: null
            contentItem: Row {
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    text: streamed.view.streamedCrowdText
                    color: Theme.alpha(Theme.yellow, 0.55)
                    font.pixelSize: 13
                }
                LastFMLink {
                    text: "Last.fm"
                    size: 11
                    enabled: false
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        ShareSongButton {
            id: share
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            appModel: streamed.appModel
            songID: streamed.view.songID
        }
    }

    Column {
        visible: streamed.view.addFailure !== ""
        width: parent.width
        spacing: 6
        Text {
            textFormat: Text.PlainText
            objectName: "addFailure"
            width: parent.width
            text: streamed.view.addFailure
            color: Theme.red
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
        Row {
            spacing: 12
            PlainButton {
                objectName: "tryAgain"
                text: "Try Again"
                size: 12
                weight: Font.DemiBold
                onClicked: streamed.view.run("addToLibraryAnyway")
            }
            PlainButton {
                text: "Open in Apple Music"
                size: 12
                weight: Font.DemiBold
                onClicked: streamed.view.run("showInMusic")
            }
        }
    }
}
