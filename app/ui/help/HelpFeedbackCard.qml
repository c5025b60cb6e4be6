import QtQuick
import QtQuick.Layouts
import Tavorin.Ui

// How to reach the maker: a mail link to the feedback address.
Rectangle {
    id: card
    implicitHeight: row.implicitHeight + 36
    radius: 14
    color: Qt.rgba(31 / 255, 34 / 255, 51 / 255, 1)

    RowLayout {
        id: row
        x: 18
        y: 18
        width: card.width - 36
        spacing: 14
        SymbolIcon { name: "envelope"; size: 22; color: Theme.blue }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text { textFormat: Text.PlainText; text: AboutInfo.feedbackTitle; color: Theme.text; font.pixelSize: 15; font.weight: Font.DemiBold }
            Text { textFormat: Text.PlainText; text: AboutInfo.feedbackText; color: Theme.textSecondary; font.pixelSize: 13 }
        }
        PlainButton {
            objectName: "feedbackLink"
            text: AboutInfo.feedbackAddress
            size: 14
            help: "Write a mail to " + AboutInfo.feedbackAddress
            onClicked: AboutInfo.writeFeedback()
        }
    }
}
