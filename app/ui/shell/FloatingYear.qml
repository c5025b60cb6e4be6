import QtQuick
import Tavorin.Ui

// The backdrop's drifting year, or the clickable "Find Year", which reads "Looking up…"
// while `caught` (the backdrop holds that for 8 seconds after a click).
Item {
    id: year
    property string text
    property size area
    property real t: 0
    property bool tappable: false
    property bool caught: false
    signal tapped()

    readonly property bool highlighted: hover.hovered && tappable && !caught
    readonly property real rangeX: area.width - width
    readonly property real rangeY: area.height - height
    x: rangeX > 1 ? BackdropSettings.bounce(11 * t + 300, rangeX) : 0
    y: rangeY > 1 ? BackdropSettings.bounce(14 * t + 120, rangeY) : 0
    width: label.implicitWidth + (tappable ? 28 * BackdropSettings.scale : 0)
    height: label.implicitHeight + (tappable ? 8 * BackdropSettings.scale : 0)
    scale: highlighted ? 1.08 : 1
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }

    readonly property color ink: Qt.rgba(1, 1, 1, highlighted ? 0.7 : BackdropSettings.textOpacity)

    Rectangle {
        visible: year.tappable
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1.5
        border.color: year.ink
    }
    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: year.caught ? "Looking up\u2026" : year.text
        color: year.ink
        font.pixelSize: 27 * BackdropSettings.scale
        font.weight: Font.Black
    }
    HoverHandler {
        id: hover
        enabled: year.tappable
        cursorShape: year.tappable && !year.caught ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    HoverHelp { text: year.tappable ? "Find Original Year on MusicBrainz" : ""; hovered: hover.hovered }
    TapHandler {
        enabled: year.tappable
        onTapped: if (!year.caught) year.tapped()
    }
}
