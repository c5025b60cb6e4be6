import QtQuick
import Tavorin.Ui

// The app's icon, name, tagline and version, on a card.
Rectangle {
    id: card
    implicitHeight: row.implicitHeight + 40
    radius: 14
    color: Theme.panel
    border.color: Theme.panelBorder
    border.width: 1

    Row {
        id: row
        x: 20
        y: 20
        width: card.width - 40
        spacing: 18
        AppIcon { size: 96; anchors.verticalCenter: parent.verticalCenter }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 96 - row.spacing
            spacing: 6
            Text {
                textFormat: Text.PlainText
                objectName: "aboutName"
                text: AboutInfo.name
                color: Theme.text
                font.pixelSize: 30
                font.bold: true
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: AboutInfo.tagline
                color: Theme.textSecondary
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
            Text {
                textFormat: Text.PlainText
                objectName: "aboutVersion"
                width: parent.width
                text: AboutInfo.versionLine
                color: Theme.textTertiary
                font.pixelSize: 13
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
    }
}
