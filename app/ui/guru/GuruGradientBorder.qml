import QtQuick
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// A capsule outline drawn in the Guru gradient (indigo → purple → pink), laid over a
// control. The software renderer draws no masks: there it is a plain purple line.
Item {
    id: outline
    property real lineWidth: 1.5
    property real radius: height / 2
    property real strength: 0.6
    readonly property bool masked: GraphicsInfo.api !== GraphicsInfo.Software

    Rectangle {
        id: colours
        anchors.fill: parent
        visible: false
        gradient: GuruGradient {}
    }
    Rectangle {
        id: ring
        anchors.fill: parent
        visible: false
        radius: outline.radius
        color: "transparent"
        border.width: outline.lineWidth
        border.color: "white"
        antialiasing: true
    }
    OpacityMask {
        anchors.fill: parent
        visible: outline.masked
        source: colours
        maskSource: ring
        opacity: outline.strength
    }
    Rectangle {
        anchors.fill: parent
        visible: !outline.masked
        radius: outline.radius
        color: "transparent"
        border.width: outline.lineWidth
        border.color: Theme.alpha(Theme.purple, outline.strength)
    }
}
