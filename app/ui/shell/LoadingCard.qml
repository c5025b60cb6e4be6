import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// Shown while the library is read.
Rectangle {
    objectName: "loadingCard"
    implicitWidth: column.implicitWidth + 60
    implicitHeight: column.implicitHeight + 60
    radius: 16
    color: Theme.panel
    border.color: Theme.panelBorder

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
            implicitWidth: 32
            implicitHeight: 32
        }
        Text {
            text: "Reading your Music library\u2026"
            color: Theme.textSecondary
            font.pixelSize: 13
        }
    }
}
