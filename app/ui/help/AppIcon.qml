import QtQuick
import Tavorin.Ui

// The app's own icon: a rounded square in the blue to indigo gradient with the music note.
Rectangle {
    id: icon
    property real size: 96
    width: size
    height: size
    radius: size * 0.225
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(10 / 255, 132 / 255, 255 / 255, 1) }
        GradientStop { position: 1; color: Qt.rgba(94 / 255, 92 / 255, 230 / 255, 1) }
    }
    SymbolIcon {
        anchors.centerIn: parent
        name: "music.note"
        size: icon.size * 0.42
        color: "white"
    }
}
