import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavorin.Ui

// Says that the desktop has no program for what an action of this window opened (a
// folder, a link, a mail), with the folder's path or the link, selectable and with Copy,
// so the user can open it another way. One in each window: it shows the failures of the
// actions taken in its window; the main window's also those of no window.
// It takes the keyboard while it shows, over a sheet too (Tab goes between Copy and
// Close, Escape closes it), and gives it back to where it was when it closes.
Popup {
    id: note
    objectName: "openFailedNote"
    // The window this note belongs to.
    property var window: null
    // Also the failures of actions taken while none of the app's windows had the focus.
    property bool takesUnowned: false
    property string title
    property string address

    parent: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    x: Math.round(((parent ? parent.width : width) - width) / 2)
    y: Math.round((parent ? parent.height : height) - height - 20)
    z: 1000
    modal: false
    focus: true
    padding: 14
    closePolicy: Popup.CloseOnEscape

    // The item that had the keyboard when the note opened (in a window behind another, the
    // one that gets it back when the window comes to the front).
    property Item keyboardBefore: null
    onAboutToShow: note.keyboardBefore = note.window ? FocusRings.keyboardItemOf(note.window) : null
    // Each time on its first control, whichever of its buttons a click last left the focus on.
    onOpened: (copyButton.visible ? copyButton : closeButton).forceActiveFocus(Qt.PopupFocusReason)
    onClosed: {
        const before = note.keyboardBefore
        note.keyboardBefore = null
        if (before && before.visible && before.enabled)
            before.forceActiveFocus(Qt.PopupFocusReason)
    }

    Connections {
        target: DesktopLinks
        function onFailed(window, title, address) {
            if (window !== note.window && !(window === null && note.takesUnowned))
                return
            note.title = title
            note.address = address
            note.open()
        }
    }

    background: Rectangle {
        radius: 12
        color: Theme.panelRaised
        border.color: Theme.alpha(Theme.red, 0.55)
        border.width: 1
    }

    contentItem: ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SymbolIcon {
                name: "exclamationmark.triangle.fill"
                size: 14
                color: Theme.red
                Layout.alignment: Qt.AlignTop
            }
            Text {
                objectName: "openFailedTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: note.title
                color: Theme.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
        // The path or the link, to select or copy whole.
        TextEdit {
            objectName: "openFailedAddress"
            Layout.fillWidth: true
            visible: note.address !== ""
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            textFormat: TextEdit.PlainText
            text: note.address
            color: Theme.textSecondary
            selectionColor: Theme.alpha(Theme.blue, 0.5)
            selectedTextColor: Theme.text
            font.pixelSize: 12
            wrapMode: TextEdit.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 16
            PlainButton {
                id: copyButton
                objectName: "openFailedCopy"
                visible: note.address !== ""
                text: "Copy"
                help: "Copy the path or the link"
                size: 13
                weight: Font.DemiBold
                onClicked: DesktopLinks.copy(note.address)
            }
            PlainButton {
                id: closeButton
                objectName: "openFailedClose"
                dismissive: true
                text: "Close"
                size: 13
                color: Theme.textSecondary
                onClicked: note.close()
            }
        }
    }
}
