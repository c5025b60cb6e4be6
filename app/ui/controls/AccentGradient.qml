import QtQuick

// The amber accent, leading to trailing edge: gold, amber, orange. The fill of a crowd
// sheet's header badge and of its main action.
Gradient {
    orientation: Gradient.Horizontal
    GradientStop { position: 0; color: Qt.rgba(255 / 255, 214 / 255, 10 / 255, 1) }
    GradientStop { position: 0.5; color: Qt.rgba(255 / 255, 179 / 255, 64 / 255, 1) }
    GradientStop { position: 1; color: Qt.rgba(255 / 255, 159 / 255, 10 / 255, 1) }
}
