import QtQuick
import Tavorin.Ui

// A small caption over a value, centred (the year card's field box).
Column {
    property string label
    property string value
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    spacing: 2
    Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: parent.label; color: Theme.textTertiary; font.pixelSize: 9; font.weight: Font.Black; font.letterSpacing: 1.4 }
}
