import QtQuick
import Tavorin.Ui

// A key combination as key caps; "…", "/" and "or" stand between them as plain text.
// `tokens` are the page model's {text, connector} pieces.
Row {
    id: caps
    property var tokens: []
    spacing: 4

    Repeater {
        model: caps.tokens
        delegate: Item {
            required property var modelData
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            implicitWidth: modelData.connector ? joiner.implicitWidth : Math.max(22, capLabel.implicitWidth + 12)
            implicitHeight: 22
            Text {
                id: joiner
                textFormat: Text.PlainText
                visible: parent.modelData.connector
                anchors.centerIn: parent
                text: parent.modelData.text
                color: Theme.textTertiary
                font.pixelSize: 12
            }
            Rectangle {
                visible: !parent.modelData.connector
                anchors.fill: parent
                radius: 5
                color: Theme.control
                border.color: Theme.controlBorder
                border.width: 1
                Text {
                    id: capLabel
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: parent.parent.modelData.text
                    color: Theme.text
                    font.pixelSize: 12
                    font.weight: Font.Medium
                }
            }
        }
    }
}
