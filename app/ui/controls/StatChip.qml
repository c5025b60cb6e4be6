import QtQuick
import Tavorin.Ui

// A small coloured capsule with a count or a status word.
Item {
    id: chip
    property string text
    property color color: Theme.textSecondary
    property bool large: false

    implicitWidth: label.implicitWidth + (large ? 26 : 16)
    implicitHeight: label.implicitHeight + (large ? 14 : 8)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha(chip.color, 0.14)
    }
    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: chip.text
        color: chip.color
        font.pixelSize: chip.large ? 14 : 11
        font.weight: Font.DemiBold
    }
}
