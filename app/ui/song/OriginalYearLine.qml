import QtQuick
import Tavorin.Ui

// The song's Year next to the earlier original release year its Comments hold.
Row {
    id: line
    property string releasedText
    property int original

    objectName: "yearLine"
    spacing: 6
    SymbolIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: "calendar"
        size: 12
        color: Theme.orange
    }
    Text {
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        text: line.releasedText
        color: Theme.textSecondary
        font.pixelSize: 12
    }
    Text {
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        text: String(line.original)
        color: Theme.orange
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Text {
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        text: "\u00B7 [rel: " + line.original + "] in Comments"
        color: Theme.textTertiary
        font.pixelSize: 12
    }
}
