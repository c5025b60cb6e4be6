import QtQuick
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The mini player's background: the dark base, the playing song's cover blurred, more
// saturated and dimmed over it (fading in and out), and a darkening gradient on top.
Item {
    id: backdrop
    property url source
    clip: true

    Rectangle { anchors.fill: parent; color: Theme.background }

    Image {
        id: cover
        anchors.fill: parent
        source: backdrop.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: 256
        sourceSize.height: 256
        visible: false
    }
    Item {
        anchors.fill: parent
        opacity: cover.status === Image.Ready ? 0.55 : 0
        Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
        FastBlur {
            id: blur
            anchors.fill: parent
            source: cover
            radius: 50
            visible: false
        }
        HueSaturation {
            anchors.fill: parent
            source: blur
            saturation: 0.4
            visible: GraphicsInfo.api !== GraphicsInfo.Software
        }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.15) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.55) }
        }
    }
}
