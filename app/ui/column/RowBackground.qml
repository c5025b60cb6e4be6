import QtQuick
import Tavorin.Ui

// A row's background: none, hovered, playing, playing dimmed or selected.
Rectangle {
    id: back
    property string highlight: "none"

    radius: 12
    readonly property color tint: highlight === "selected" ? Theme.blue : Theme.green
    readonly property bool strong: highlight === "playing" || highlight === "selected"
    color: highlight === "hovered" ? Qt.rgba(1, 1, 1, 0.06)
         : highlight === "playingDimmed" ? Theme.alpha(Theme.green, 0.09)
         : "transparent"
    border.width: strong ? 1 : 0
    border.color: Theme.alpha(tint, highlight === "selected" ? 0.40 : 0.32)
    gradient: strong ? fill : null

    Gradient {
        id: fill
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Theme.alpha(back.tint, back.highlight === "selected" ? 0.34 : 0.30) }
        GradientStop { position: 1; color: Theme.alpha(back.tint, back.highlight === "selected" ? 0.08 : 0.07) }
    }
}
