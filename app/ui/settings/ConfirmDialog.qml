import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A confirmation over the window: a question, a message, a destructive choice (Return) and
// Cancel (also Escape). `answered` reports the choice; the presenter then stops showing it.
ConfirmSheet {
    id: dialog
    property bool shown: false
    property string title: ""
    property string message: ""
    property string confirmTitle: ""
    signal answered(bool confirmed)

    defaultButton: confirm
    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }
    visible: shown
    onClosed: if (shown) answered(false)
    padding: 20
    preferredContentWidth: 360
    background: Rectangle { radius: 12; color: Theme.panelRaised; border.color: Theme.controlBorder }
    contentItem: Column {
        spacing: 12
        Text { textFormat: Text.PlainText; width: parent.width; text: dialog.title; color: Theme.text; font.pixelSize: 15; font.bold: true; wrapMode: Text.WordWrap }
        Text { textFormat: Text.PlainText; width: parent.width; text: dialog.message; color: Theme.textSecondary; font.pixelSize: 12; wrapMode: Text.WordWrap }
        Row {
            anchors.right: parent.right
            spacing: 10
            SettingsButton { objectName: "cancel"; text: "Cancel"; dismissive: true; onClicked: dialog.answered(false) }
            SettingsButton { id: confirm; objectName: "confirm"; text: dialog.confirmTitle; destructive: true; onClicked: dialog.answered(true) }
        }
    }
}
