import QtQuick

// The look of the vibe windows, leading to trailing edge: violet, purple, pink.
Gradient {
    orientation: Gradient.Horizontal
    GradientStop { position: 0; color: Qt.rgba(142 / 255, 92 / 255, 247 / 255, 1) }
    GradientStop { position: 0.5; color: Qt.rgba(191 / 255, 90 / 255, 242 / 255, 1) }
    GradientStop { position: 1; color: Qt.rgba(227 / 255, 93 / 255, 216 / 255, 1) }
}
