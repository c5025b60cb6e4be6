import QtQuick
import Tavorin.Ui

// "What to play" with the switch for whose ratings and names count.
Row {
    id: block
    required property FilterPanelModel panel
    spacing: 10

    Rectangle {
        width: 10
        height: 10
        radius: 5
        color: Theme.blue
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        text: "What to play"
        color: Theme.text
        font.pixelSize: 24
        font.weight: Font.Black
        font.letterSpacing: -0.5
        anchors.verticalCenter: parent.verticalCenter
    }
    PillSegments {
        objectName: "ratingSource"
        anchors.verticalCenter: parent.verticalCenter
        items: block.panel.ratingSourceItems
        helps: block.panel.ratingSourceHelps
        selection: block.panel.ratingSource
        small: true
        fill: Theme.alpha(block.panel.ratingSourceTint, 0.26)
        selectedText: block.panel.ratingSourceSelectedText
        onSelected: (value) => block.panel.chooseRatingSource(value)
    }
}
