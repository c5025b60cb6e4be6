import QtQuick
import Tavorin.Ui

// A panel's card: rounded 20, the panel fill, a border inside its edge.
Rectangle {
    property color borderColor: Theme.panelBorder
    property real borderWidth: 1
    radius: 20
    color: Theme.panel
    border.color: borderColor
    border.width: borderWidth
}
