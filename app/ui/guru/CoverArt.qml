import QtQuick
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// A pick's cover: the catalogue artwork, else the library cover, else the initials tile,
// the artwork clipped to the corner radius like the tile.
Item {
    id: cover
    property url source
    property string placeholder: ""
    property real cornerRadius: 12
    readonly property bool hasImage: image.status === Image.Ready
    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software

    Rectangle {
        anchors.fill: parent
        radius: cover.cornerRadius
        color: Theme.panelRaised
    }
    Image {
        id: image
        anchors.fill: parent
        source: cover.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: 400
        sourceSize.height: 400
        // The software renderer draws no masks: the square image stands in there, and
        // square corners need no mask.
        visible: cover.hasImage && (cover.software || cover.cornerRadius <= 0)
    }
    OpacityMask {
        objectName: "coverMask"
        anchors.fill: parent
        visible: cover.hasImage && !cover.software && cover.cornerRadius > 0
        source: image
        maskSource: Rectangle {
            width: cover.width
            height: cover.height
            radius: cover.cornerRadius
        }
    }
    ArtworkPlaceholder {
        anchors.fill: parent
        visible: !cover.hasImage
        text: cover.placeholder
        cornerRadius: cover.cornerRadius
    }
}
