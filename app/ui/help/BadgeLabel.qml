import QtQuick
import Tavorin.Ui

// The small capsule of a usage level: filled (white text on the colour) or outlined.
Rectangle {
    id: badge
    property string text
    property string icon: ""
    property color tint: Theme.textTertiary
    property bool outlined: false

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 6
    radius: height / 2
    color: outlined ? "transparent" : Theme.alpha(tint, 0.85)
    border.width: outlined ? 1 : 0
    border.color: Theme.alpha(tint, 0.7)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SymbolIcon {
            visible: badge.icon !== ""
            name: badge.icon
            size: 9
            color: badge.outlined ? badge.tint : "white"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            text: badge.text
            color: badge.outlined ? badge.tint : "white"
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
}
