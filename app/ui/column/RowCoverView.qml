import QtQuick
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// A row's small cover: the song's artwork, or a placeholder with the album (the artist
// when the album is empty), in a square with corners rounded to `radius`.
Item {
    id: cover
    property url source
    property string placeholder
    property real size: 42
    property real radius: 8
    readonly property bool hasImage: image.status === Image.Ready
    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software

    implicitWidth: size
    implicitHeight: size

    ArtworkPlaceholder {
        anchors.fill: parent
        visible: !cover.hasImage
        text: cover.placeholder
        cornerRadius: cover.radius
    }
    Image {
        id: image
        anchors.fill: parent
        source: cover.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: cover.size * 2
        sourceSize.height: cover.size * 2
        // The software renderer draws no masks: the square image stands in there.
        visible: cover.hasImage && cover.software
    }
    OpacityMask {
        anchors.fill: parent
        visible: cover.hasImage && !cover.software
        source: image
        maskSource: Rectangle {
            width: cover.width
            height: cover.height
            radius: cover.radius
        }
    }
}
