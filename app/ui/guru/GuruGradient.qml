import QtQuick

// The Guru accent, leading to trailing edge: indigo, purple, pink.
Gradient {
    orientation: Gradient.Horizontal
    GradientStop { position: 0; color: Qt.rgba(94 / 255, 92 / 255, 230 / 255, 1) }
    GradientStop { position: 0.5; color: Qt.rgba(191 / 255, 90 / 255, 242 / 255, 1) }
    GradientStop { position: 1; color: Qt.rgba(255 / 255, 55 / 255, 95 / 255, 1) }
}
