import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// Over the main window while Add to Library waits on the versions the library already
// holds: how many, the list of them for the playing song, Cancel (Escape) and Add Anyway
// (Return). However it closes, the warning goes; only Add Anyway adds.
ConfirmSheet {
    id: dialog
    required property QtObject appModel
    readonly property alias warning: warning

    objectName: "addVersions"
    defaultButton: addAnyway
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 20
    preferredContentWidth: 440
    visible: warning.shown
    closePolicy: Popup.CloseOnEscape
    onClosed: warning.cancel()
    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }

    AddVersionsWarning { id: warning; appModel: dialog.appModel }

    background: Rectangle { radius: 16; color: Theme.background; border.color: Theme.panelBorder }

    // 480 wide with the padding.
    contentItem: Item {
        implicitHeight: content.implicitHeight

        Column {
            id: content
            width: parent.width
            spacing: 14

            Row {
                spacing: 12
                Rectangle {
                    width: 42
                    height: 42
                    radius: 11
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.lighter(Theme.orange, 1.15) }
                        GradientStop { position: 1; color: Qt.darker(Theme.orange, 1.2) }
                    }
                    SymbolIcon { anchors.centerIn: parent; name: "square.stack.3d.up.fill"; size: 20; color: "white" }
                }
                Column {
                    width: content.width - 54
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Text {
                        textFormat: Text.PlainText
                        objectName: "addVersionsTitle"
                        width: parent.width
                        text: warning.title
                        color: Theme.text
                        font.pixelSize: 17
                        font.weight: Font.Black
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: warning.subtitle
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                    }
                }
            }

            VersionsList {
                objectName: "addVersionsList"
                width: content.width
                visible: warning.currentID !== ""
                appModel: dialog.appModel
                songID: warning.currentID
                showHeader: false
                fromWarning: true
                onCloseRequested: warning.cancel()
            }

            Row {
                anchors.right: parent.right
                spacing: 10
                GlassButton { objectName: "cancelAddVersions"; text: "Cancel"; dismissive: true; onClicked: warning.cancel() }
                AccentActionButton { id: addAnyway; objectName: "addAnyway"; text: "Add Anyway"; onClicked: warning.addAnyway() }
            }
        }
    }
}
