import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A sheet that asks before an action: its content (a question, what the action does) with
// Cancel (Escape) and the action's button, the sheet's default. The focus is on the action
// as the sheet opens, each time it opens (however it was left, a Cancel reached by Tab
// among others), and Return does the action wherever the focus is in the sheet, except on
// a button that shows its ring, which Return works as Space does.
Popup {
    id: sheet
    // The action's button: the focus goes to it as the sheet opens, and Return clicks it.
    property Item defaultButton: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }

    onOpened: {
        if (defaultButton && defaultButton.visible && defaultButton.enabled)
            defaultButton.forceActiveFocus(Qt.PopupFocusReason)
    }
}
