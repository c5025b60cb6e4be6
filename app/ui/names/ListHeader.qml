import QtQuick
import Tavorin.Ui

Text {
    leftPadding: 6
    topPadding: 8
    bottomPadding: 4
    color: Theme.textTertiary
    font.pixelSize: 11
    font.weight: Font.Bold
}
