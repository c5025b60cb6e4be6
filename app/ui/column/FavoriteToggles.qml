import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// Heart and thumbs-down: the song's favourite and dislike flags in Music.
Row {
    id: toggles
    property bool favorited: false
    property bool disliked: false
    signal toggleFavorite()
    signal toggleDislike()

    spacing: 8

    AbstractButton {
        id: heart
        objectName: "heartButton"
        anchors.verticalCenter: parent.verticalCenter
        hoverEnabled: true
        Accessible.name: "Favourite"
        onClicked: toggles.toggleFavorite()
        HoverHelp {
            text: toggles.favorited ? "Favourite in Music (click to remove)" : "Favourite in Music"
            hovered: heart.hovered
        }
        contentItem: SymbolIcon {
            name: toggles.favorited ? "heart.fill" : "heart"
            size: 17
            color: toggles.favorited ? Qt.rgba(1, 55 / 255, 95 / 255, 1) : Qt.rgba(110 / 255, 110 / 255, 118 / 255, 1)
        }
        background: null
    }
    AbstractButton {
        id: thumb
        objectName: "dislikeButton"
        anchors.verticalCenter: parent.verticalCenter
        hoverEnabled: true
        Accessible.name: "Dislike"
        onClicked: toggles.toggleDislike()
        HoverHelp {
            text: toggles.disliked ? "Disliked in Music: Apple suggests less like it (click to remove)"
                                   : "Dislike in Music: Apple suggests less like it"
            hovered: thumb.hovered
        }
        contentItem: SymbolIcon {
            name: toggles.disliked ? "hand.thumbsdown.fill" : "hand.thumbsdown"
            size: 16
            color: toggles.disliked ? Theme.text : Qt.rgba(110 / 255, 110 / 255, 118 / 255, 1)
        }
        background: null
    }
}
