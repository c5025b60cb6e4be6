import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A small button of the status capsule: orange when prominent, else a faint white.
AbstractButton {
    id: button
    property bool prominent: false

    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 10
    opacity: pressed ? 0.7 : 1
    background: Rectangle {
        radius: height / 2
        color: button.prominent ? Theme.alpha(Theme.orange, 0.85) : Theme.alpha("white", 0.1)
    }
    contentItem: Text {
        id: label
        textFormat: Text.PlainText
        text: button.text
        color: button.prominent ? "white" : Theme.text
        font.pixelSize: 12
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
