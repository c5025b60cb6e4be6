import QtQuick
import Tavorin.Ui

Text {
    textFormat: Text.PlainText
    leftPadding: 6
    topPadding: 8
    bottomPadding: 4
    color: Theme.textTertiary
    font.pixelSize: 11
    font.weight: Font.Bold
}
