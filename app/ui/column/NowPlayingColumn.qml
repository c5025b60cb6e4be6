import QtQuick
import Tavorin.Ui

// The main window's left column: the playing song and Up Next.
Item {
    id: root
    required property QtObject appModel

    implicitWidth: 310
    implicitHeight: 400
}
