import QtQuick
import Tavorin.Ui

// A coloured square with a white symbol: the icon of a help topic or a feature.
Rectangle {
    id: tile
    property string icon
    property color tint: Theme.blue
    property real size: 22

    width: size
    height: size
    radius: size * 0.25
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.lighter(tile.tint, 1.18) }
        GradientStop { position: 1; color: Qt.darker(tile.tint, 1.12) }
    }
    SymbolIcon {
        anchors.centerIn: parent
        name: tile.icon
        size: tile.size * 0.47
        font.weight: Font.DemiBold
        color: "white"
    }
}
