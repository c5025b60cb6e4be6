import QtQuick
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
        StepSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
        }
        Text {
            text: "Reading your Music library\u2026"
            color: Theme.textSecondary
            font.pixelSize: 13
        }
    }
}
