import QtQuick
import Tavorin.Ui

// The panel of the shown song (the playing song, or the one picked in Up Next).
Rectangle {
    id: root
    required property QtObject appModel

    implicitHeight: 120
    radius: 20
    color: Theme.panel
}
