import QtQuick
import Tavorin.Ui

// The services and the toolkit the app credits, each a link to its web page.
Rectangle {
    id: card
    implicitHeight: column.implicitHeight + 36
    radius: 14
    color: Theme.panel
    border.color: Theme.panelBorder
    border.width: 1

    Column {
        id: column
        x: 18
        y: 18
        width: card.width - 36
        spacing: 8
        Text { text: "Credits"; color: Theme.text; font.pixelSize: 15; font.weight: Font.DemiBold }
        Repeater {
            model: AboutInfo.credits
            delegate: Row {
                required property var modelData
                required property int index
                spacing: 8
                PlainButton {
                    objectName: "credit" + parent.index
                    text: parent.modelData.name
                    size: 13
                    weight: Font.DemiBold
                    help: parent.modelData.link
                    onClicked: AboutInfo.openCredit(parent.index)
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.modelData.detail
                    color: Theme.textSecondary
                    font.pixelSize: 13
                }
            }
        }
    }
}
