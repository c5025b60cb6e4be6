import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The library could not be read: the message and Retry.
Rectangle {
    id: banner
    property string message
    signal retry()

    objectName: "loadFailureBanner"
    implicitHeight: Math.max(text.implicitHeight, retryButton.implicitHeight) + 20
    radius: 10
    color: Theme.alpha(Theme.red, 0.12)

    Row {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "exclamationmark.triangle.fill"
            size: 13
            color: Theme.red
        }
        Text {
            id: text
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 8 * 2 - 16 - retryButton.width
            text: banner.message
            color: Theme.red
            font.pixelSize: 13
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        SettingsButton {
            id: retryButton
            objectName: "retryLoad"
            anchors.verticalCenter: parent.verticalCenter
            text: "Retry"
            onClicked: banner.retry()
        }
    }
}
