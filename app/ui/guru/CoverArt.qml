import QtQuick
import Tavorin.Ui

// A pick's cover: the catalogue artwork, else the library cover, else the initials tile.
Item {
    id: cover
    property url source
    property string placeholder: ""
    property real cornerRadius: 12

    Rectangle {
        anchors.fill: parent
        radius: cover.cornerRadius
        color: Theme.panelRaised
        clip: true
        Image {
            id: image
            anchors.fill: parent
            source: cover.source
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: 400
            sourceSize.height: 400
        }
        ArtworkPlaceholder {
            anchors.fill: parent
            visible: image.status !== Image.Ready
            text: cover.placeholder
            cornerRadius: cover.cornerRadius
        }
    }
}
