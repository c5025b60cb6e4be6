import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A sheet that asks before an action: its content (a question, what the action does) with
// Cancel (Escape) and the action's button, the sheet's default. The focus is on the action
// as the sheet opens, each time it opens (however it was left, a Cancel reached by Tab
// among others), and Return does the action wherever the focus is in the sheet, except on
// a button that shows its ring, which Return works as Space does.
//
// The sheet is as wide as its content asks (`preferredContentWidth`, its padding aside),
// and never wider than its window leaves inside `margins` on each side; its texts fill
// that width and wrap between words (Text.WordWrap), so a narrow window makes them taller,
// never broken inside a word.
Popup {
    id: sheet
    // The action's button: the focus goes to it as the sheet opens, and Return clicks it.
    property Item defaultButton: null
    // The content's width as the sheet asks for it; its texts wrap at this width. By
    // default the content's own implicit width (a content of fixed parts).
    property real preferredContentWidth: implicitContentWidth
    // The content's widest within the window.
    readonly property real roomForContent: parent ? parent.width - 2 * margins - leftPadding - rightPadding : Infinity

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    margins: 16
    contentWidth: Math.max(0, Math.min(preferredContentWidth, roomForContent))
    closePolicy: Popup.CloseOnEscape
    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }

    onOpened: {
        if (defaultButton && defaultButton.visible && defaultButton.enabled)
            defaultButton.forceActiveFocus(Qt.PopupFocusReason)
    }
}
