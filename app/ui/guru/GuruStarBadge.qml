import QtQuick
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The round Guru emblem in one of three looks ("orb", "jewel", "aurora"; any other name
// is the aurora), with the white sparkles on top. The aurora turns once every 12 seconds,
// redrawn at most 30 times a second; the jewel's glint sweeps across its disc in 1.1
// seconds after each pause of 2.5 seconds, from the first time the jewel shows.
Item {
    id: badge
    objectName: "guruStarBadge"
    property string style: "aurora"
    property real size: 32
    readonly property string look: style === "orb" || style === "jewel" ? style : "aurora"
    readonly property bool effects: GraphicsInfo.api !== GraphicsInfo.Software
    // Set once, when the jewel first shows, and never set back: from then on the sweep
    // repeats. `glintPhase` runs from 0 (the band left of the disc) to 1 (right of it).
    property bool glint: false
    property real glintPhase: 0
    onLookChanged: startGlint()
    Component.onCompleted: startGlint()
    function startGlint() {
        if (look === "jewel")
            glint = true
    }

    implicitWidth: size
    implicitHeight: size

    readonly property color indigo: Qt.rgba(94 / 255, 92 / 255, 230 / 255, 1)
    readonly property color violet: Qt.rgba(191 / 255, 90 / 255, 242 / 255, 1)
    readonly property color pink: Qt.rgba(255 / 255, 55 / 255, 95 / 255, 1)
    readonly property color cyan: Qt.rgba(100 / 255, 210 / 255, 255 / 255, 1)

    // The disc of the chosen look.
    Item {
        id: disc
        anchors.fill: parent
        layer.enabled: badge.effects
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: disc.width; height: disc.height; radius: width / 2 }
        }

        // Orb and jewel: the shared colours from the top-left to the bottom-right corner.
        // The software renderer has no diagonal gradient: it runs left to right there.
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            visible: !badge.effects
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: badge.indigo }
                GradientStop { position: 0.5; color: badge.violet }
                GradientStop { position: 1; color: badge.pink }
            }
            opacity: badge.look === "orb" ? 0.8 : 1
        }
        LinearGradient {
            objectName: "diagonalDisc"
            anchors.fill: parent
            visible: badge.effects && badge.look !== "aurora"
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0; color: badge.indigo }
                GradientStop { position: 0.5; color: badge.violet }
                GradientStop { position: 1; color: badge.pink }
            }
            opacity: badge.look === "orb" ? 0.8 : 1
        }
        ConicalGradient {
            id: aurora
            anchors.fill: parent
            visible: badge.effects && badge.look === "aurora"
            angle: 0
            gradient: Gradient {
                GradientStop { position: 0; color: badge.indigo }
                GradientStop { position: 0.25; color: badge.violet }
                GradientStop { position: 0.5; color: badge.pink }
                GradientStop { position: 0.75; color: badge.cyan }
                GradientStop { position: 1; color: badge.indigo }
            }
        }
        Timer {
            interval: 34 // at most 30 redraws a second
            repeat: true
            running: aurora.visible && badge.visible
            onTriggered: aurora.angle = ((Date.now() / 1000) % 12) * 30
        }
        // The jewel's light from the top-leading side and its sweeping glint.
        RadialGradient {
            anchors.fill: parent
            visible: badge.effects && badge.look === "jewel"
            horizontalOffset: -0.2 * badge.size
            verticalOffset: -0.25 * badge.size
            horizontalRadius: 0.55 * badge.size
            verticalRadius: 0.55 * badge.size
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.45) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            objectName: "glintBand"
            // Unclipped (the software renderer has no mask) the band would cross the
            // badge's neighbours.
            visible: badge.look === "jewel" && badge.effects
            width: 0.35 * badge.size
            height: 1.6 * badge.size
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: (2 * badge.glintPhase - 1) * badge.size
            rotation: 25
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.65) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        // The orb's highlight.
        Rectangle {
            visible: badge.look === "orb"
            width: 0.72 * badge.size
            height: 0.42 * badge.size
            radius: height / 2
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -0.2 * badge.size
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.55) }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
            }
        }
    }
    SequentialAnimation {
        // Each sweep starts again from the leading side after the pause.
        running: badge.glint && badge.look === "jewel" && badge.effects && badge.visible
        loops: Animation.Infinite
        PropertyAction { target: badge; property: "glintPhase"; value: 0 }
        PauseAnimation { duration: 2500 }
        NumberAnimation { target: badge; property: "glintPhase"; from: 0; to: 1; duration: 1100; easing.type: Easing.InOutQuad }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: badge.look === "jewel" ? 1.2 : 1
        border.color: Qt.rgba(1, 1, 1, badge.look === "orb" ? 0.4 : badge.look === "jewel" ? 0.5 : 0.3)
    }
    SymbolIcon {
        anchors.centerIn: parent
        name: "sparkles"
        size: 0.42 * badge.size
        font.bold: true
        color: "white"
    }
}
