import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A small confirmation: a title, a message, the confirming button (Return) and Cancel
// (Escape). Either closes it. An alert that only informs has its one button and no Cancel.
ConfirmSheet {
    id: dialog
    property bool shown: false
    property string title
    property string message
    property string confirmTitle
    property bool cancellable: true
    signal confirmed()
    signal dismissed()

    defaultButton: confirm
    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }
    padding: 20
    preferredContentWidth: 380
    visible: shown
    onClosed: dismissed()

    background: Rectangle {
        radius: 14
        color: Theme.panel
        border.color: Theme.panelBorder
    }
    contentItem: Column {
        spacing: 12
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: dialog.title
            color: Theme.text
            font.pixelSize: 15
            font.bold: true
            wrapMode: Text.WordWrap
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: dialog.message
            color: Theme.textSecondary
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
        Row {
            anchors.right: parent.right
            spacing: 10
            GlassButton {
                objectName: "confirmationCancel"
                dismissive: true
                visible: dialog.cancellable
                text: "Cancel"
                onClicked: dialog.close()
            }
            GlassButton {
                id: confirm
                objectName: "confirmationConfirm"
                text: dialog.confirmTitle
                textColor: Theme.purple
                onClicked: { dialog.confirmed(); dialog.close() }
            }
        }
    }
}
