import QtQuick
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The round Guru emblem in one of three looks ("orb", "jewel", "aurora"; any other name
// is the aurora), with the white sparkles on top. The aurora turns once every 12 seconds,
// redrawn at the ambient pace (at most 30 times a second, twice where no GPU draws);
// the jewel's glint sweeps across its disc in 1 second after each pause of 2.5 seconds,
// from the first time the jewel shows; the sparkles light up one after another, then rest
// for 3.5 seconds. The aurora and the sparkles follow the clock, so a step shows them where
// they belong at that moment. With reduce motion on, nothing moves that has not started.
Item {
    id: badge
    objectName: "guruStarBadge"
    property string style: "aurora"
    property real size: 32
    // The desktop's reduce-motion switch.
    property bool reduceMotion: Motion.reduceMotion
    readonly property string look: style === "orb" || style === "jewel" ? style : "aurora"
    readonly property bool effects: GraphicsInfo.api !== GraphicsInfo.Software
    // The aurora's angle at the clock's moment, 30 degrees a second clockwise (1970 and
    // 2001 are a whole number of turns apart).
    readonly property real auroraAngle: (clock.seconds % 12) * 30
    readonly property bool onScreen: visible && Window.visibility !== Window.Minimized
        && Window.visibility !== Window.Hidden
    // The aurora's and the sparkles' clock: still while reduce motion is on, and while the
    // badge or its window is not shown.
    AmbientClock {
        id: clock
        running: badge.onScreen && !badge.reduceMotion
    }
    // Set once, when the jewel first shows with motion allowed, and never set back. The
    // sweep belongs to that showing of the jewel: it repeats while the jewel stays, and a
    // jewel shown again after another look keeps its band past the disc, unseen.
    property bool glint: false
    property bool sweeping: false
    // When the sweeps began: each pause and sweep follows the clock from there.
    property real sweepsBegan: 0
    // `glintPhase` runs from 0 (the band left of the disc) to 1 (right of it) in a sweep,
    // and stays at 1 in the pauses.
    readonly property real glintPhase: Motion.glint(sweepClock.seconds - sweepsBegan)
    onLookChanged: {
        if (look !== "jewel")
            sweeping = false
        jewelAppears()
    }
    Component.onCompleted: jewelAppears()
    function jewelAppears() {
        if (look === "jewel" && !glint && !reduceMotion) {
            glint = true
            // On a step of the ambient pace, so every sweep is seen at the same places.
            sweepsBegan = Math.floor(Date.now() / Motion.ambientInterval) * Motion.ambientInterval / 1000
            sweeping = true
        }
    }
    // Where the band's centre stands from the disc's centre.
    readonly property real glintOffset: sweeping ? (2 * glintPhase - 1) * size : glint ? size : -size

    // The hit shape of a button whose face the badge is: its disc, not the corners of its
    // square. `point` is in the button's coordinates, the badge lying within the button.
    readonly property QtObject discShape: QtObject {
        function contains(point: point) : bool {
            const r = Math.min(badge.width, badge.height) / 2
            const dx = point.x - (badge.x + badge.width / 2)
            const dy = point.y - (badge.y + badge.height / 2)
            return dx * dx + dy * dy <= r * r
        }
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
        // The aurora turns as a whole, its gradient standing still within the disc: a turn
        // of the drawn disc, not a change inside it, which would draw its layer again in a
        // frame of its own.
        rotation: badge.look === "aurora" ? badge.auroraAngle : 0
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
            objectName: "aurora"
            gradient: Gradient {
                GradientStop { position: 0; color: badge.indigo }
                GradientStop { position: 0.25; color: badge.violet }
                GradientStop { position: 0.5; color: badge.pink }
                GradientStop { position: 0.75; color: badge.cyan }
                GradientStop { position: 1; color: badge.indigo }
            }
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
            anchors.horizontalCenterOffset: badge.glintOffset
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
    // The sweeps' clock: it runs while the jewel sweeps, also once reduce motion came on
    // after they began.
    readonly property bool sweepRuns: sweeping && effects && onScreen
    AmbientClock {
        id: sweepClock
        running: badge.sweepRuns
    }
    // The rim: for the orb and the aurora a plain line; for the jewel a light from the
    // top-leading side fading towards the bottom-trailing one.
    Rectangle {
        id: rim
        objectName: "rim"
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        antialiasing: true
        visible: badge.look !== "jewel" || !badge.effects
        border.width: badge.look === "jewel" ? 1.2 : 1
        border.color: Qt.rgba(1, 1, 1, badge.look === "orb" ? 0.4 : badge.look === "jewel" ? 0.5 : 0.3)
    }
    LinearGradient {
        objectName: "jewelRim"
        anchors.fill: parent
        visible: badge.look === "jewel" && badge.effects
        source: rim
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.7) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.05) }
        }
    }

    // The sparkles: the symbol's three stars (the large one, the small one above it and the
    // one below), each its own layer. A run lights them one after another while the others
    // dim, then all return; runs repeat after 3.5 seconds, while motion is allowed. Where each
    // stands follows the clock (Motion.sparkle).
    Item {
        id: sparkles
        objectName: "sparkles"
        readonly property real box: glyph.font.pixelSize
        width: box
        height: box
        anchors.centerIn: parent
        readonly property bool moving: clock.running
        readonly property real large: moving ? Motion.sparkle(0, clock.seconds) : 1
        readonly property real upper: moving ? Motion.sparkle(1, clock.seconds) : 1
        readonly property real lower: moving ? Motion.sparkle(2, clock.seconds) : 1
        // The glyph on a grid of 24: the large star within x 1–17, y 4–20, its point between
        // y 10 and 14 right of x 14; the small stars within x 15–23, y 1–9 and 15–23. Each
        // piece is a rectangle of that grid, on whole pixels so neighbours meet without a
        // seam, a unit clear of the stars of the other layers.
        function at(units) { return Math.round(box * units / 24) }
        SymbolIcon { id: glyph; visible: false; name: "sparkles"; size: 0.42 * badge.size }
        component Piece: Item {
            id: piece
            property real shown: 1
            property real fromX: 0
            property real fromY: 0
            property real toX: 24
            property real toY: 24
            x: sparkles.at(fromX)
            y: sparkles.at(fromY)
            width: sparkles.at(toX) - x
            height: sparkles.at(toY) - y
            clip: true
            opacity: shown
            SymbolIcon {
                x: -piece.x
                y: -piece.y
                width: sparkles.box
                height: sparkles.box
                name: "sparkles"
                size: 0.42 * badge.size
                font.bold: true
                color: "white"
            }
        }
        Piece { objectName: "sparkleLarge"; shown: sparkles.large; toX: 14 }
        Piece { objectName: "sparkleLargePoint"; shown: sparkles.large; fromX: 14; toX: 18; fromY: 8; toY: 16 }
        Piece { objectName: "sparkleUpper"; shown: sparkles.upper; fromX: 18; toY: 12 }
        Piece { objectName: "sparkleUpperPoint"; shown: sparkles.upper; fromX: 14; toX: 18; toY: 8 }
        Piece { objectName: "sparkleLower"; shown: sparkles.lower; fromX: 18; fromY: 12 }
        Piece { objectName: "sparkleLowerPoint"; shown: sparkles.lower; fromX: 14; toX: 18; fromY: 16 }
    }
}
