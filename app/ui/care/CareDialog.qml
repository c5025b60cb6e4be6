import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The frame of a library care sheet over the main window: the remembered size with its
// resize grip, the sheet colour, and a confirmation dialog (`confirmTitle`, `confirmText`,
// `confirmButton`) shown while `confirming`. The content goes in as children.
Popup {
    id: dialog
    property bool shown: false
    property string sizeName
    property real defaultWidth: 900
    property real defaultHeight: 600
    property real minWidth: 700
    property real minHeight: 400
    property bool confirming: false
    property string confirmTitle
    property string confirmText
    property string confirmButton
    property bool destructive: false
    default property alias content: holder.data

    signal dismissed()
    signal confirmed()
    signal confirmCancelled()

    parent: Overlay.overlay
    modal: true
    focus: true
    visible: shown
    padding: 22
    closePolicy: Popup.NoAutoClose
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    width: Math.min(Math.max(sizer.width, sizer.minWidth), parent.width - 24)
    height: Math.min(Math.max(sizer.height, sizer.minHeight), parent.height - 24)

    onAboutToShow: {
        sizer.opened()
        sizer.width = sizer.idealWidth
        sizer.height = sizer.idealHeight
    }
    onClosed: if (shown) dismissed()
    onWidthChanged: if (visible) sizer.resized(width, height)
    onHeightChanged: if (visible) sizer.resized(width, height)

    RememberedSheetSize {
        id: sizer
        name: dialog.sizeName
        defaultWidth: dialog.defaultWidth
        defaultHeight: dialog.defaultHeight
        minWidth: dialog.minWidth
        minHeight: dialog.minHeight
        property real width: idealWidth
        property real height: idealHeight
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
    background: Rectangle {
        radius: 14
        color: Theme.panel
        border.color: Theme.panelBorder

    }
    contentItem: Item {
        id: holder
        focus: true
    }

    // The corner grip lies in the popup's own item, over the content and the background:
    // the content reaches the padding and would take the press, and a child of the
    // background lies under both. Declared here it would join the content (the default
    // property), so it is made in its place once the sheet exists. The sheet's size binds
    // to the sizer's stored size and the grip only writes that, so the grip, anchored to
    // the corner, follows the size without a binding back.
    Component.onCompleted: gripComponent.createObject(dialog.contentItem.parent)
    Component {
        id: gripComponent
        MouseArea {
            objectName: "sizeGrip"
            z: 100
            width: 18
            height: 18
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            cursorShape: Qt.SizeFDiagCursor
            preventStealing: true
            property point start
            property size startSize
            onPressed: (mouse) => {
                start = mapToItem(null, mouse.x, mouse.y)
                startSize = Qt.size(dialog.width, dialog.height)
            }
            // The sheet stays centred, so it grows by twice the pointer's way and its
            // corner stays under the pointer.
            onPositionChanged: (mouse) => {
                const p = mapToItem(null, mouse.x, mouse.y)
                sizer.width = Math.max(sizer.minWidth, startSize.width + 2 * (p.x - start.x))
                sizer.height = Math.max(sizer.minHeight, startSize.height + 2 * (p.y - start.y))
            }
            // Two strokes across the corner, kept inside the sheet's rounded edge.
            Repeater {
                model: [{ across: 25, length: 7 }, { across: 18, length: 15 }]
                Rectangle {
                    required property var modelData
                    x: modelData.across / 2 - width / 2
                    y: modelData.across / 2 - height / 2
                    width: modelData.length
                    height: 1.2
                    rotation: -45
                    color: Theme.textTertiary
                    opacity: 0.6
                }
            }
        }
    }

    ConfirmSheet {
        id: confirm
        objectName: "careConfirm"
        defaultButton: confirmAction
        visible: dialog.confirming
        padding: 20
        preferredContentWidth: 400
        onClosed: if (dialog.confirming) dialog.confirmCancelled()
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
        background: Rectangle { radius: 12; color: Theme.panelRaised; border.color: Theme.controlBorder }
        contentItem: Column {
            spacing: 12
            Text { textFormat: Text.PlainText; width: parent.width; text: dialog.confirmTitle; color: Theme.text; font.pixelSize: 15; font.bold: true; wrapMode: Text.WordWrap }
            Text { textFormat: Text.PlainText; width: parent.width; text: dialog.confirmText; color: Theme.textSecondary; font.pixelSize: 12; wrapMode: Text.WordWrap }
            Row {
                anchors.right: parent.right
                spacing: 10
                GlassButton { objectName: "confirmCancel"; text: "Cancel"; dismissive: true; onClicked: dialog.confirmCancelled() }
                GlassButton {
                    id: confirmAction
                    objectName: "confirmAction"
                    text: dialog.confirmButton
                    textColor: dialog.destructive ? Theme.red : Theme.text
                    onClicked: dialog.confirmed()
                }
            }
        }
    }
}
