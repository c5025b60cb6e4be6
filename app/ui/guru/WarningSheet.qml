import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The Music setting to check before Guru plays or saves through a playlist: why, the
// steps to turn Add & Delete Playlist Songs off, and the action that was asked for.
ConfirmSheet {
    id: dialog
    required property GuruDiscoverView view

    objectName: "warningSheet"
    defaultButton: actionButton
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    preferredContentWidth: 500
    visible: view.pendingAction !== ""
    closePolicy: Popup.CloseOnEscape
    onClosed: view.cancelWarning()
    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }

    background: Rectangle { radius: 16; color: Theme.background; border.color: Theme.panelBorder }

    contentItem: Column {
        id: content
        padding: 24
        spacing: 16
        readonly property real inner: width - 48

        Row {
            spacing: 14
            Rectangle {
                width: 44
                height: 44
                radius: 12
                gradient: GuruGradient {}
                SymbolIcon { anchors.centerIn: parent; name: "music.note.list"; size: 20; color: "white" }
            }
            Column {
                width: content.inner - 58
                spacing: 4
                Text { width: parent.width; text: "One Music setting to check"; color: Theme.text; font.pixelSize: 18; font.weight: Font.Black; wrapMode: Text.WordWrap }
                Text {
                    width: parent.width
                    textFormat: Text.MarkdownText
                    text: "Guru plays its picks through a playlist in Music. If Music's **Add & Delete Playlist Songs** setting is on, Music also adds every one of those songs to your library."
                    color: Theme.textSecondary
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
            }
        }
        Rectangle {
            width: content.inner
            height: steps.implicitHeight + 24
            radius: 12
            color: Theme.alpha("white", 0.04)
            border.color: Theme.alpha("white", 0.08)
            Column {
                id: steps
                x: 14
                y: 12
                width: parent.width - 28
                spacing: 8
                Text { text: "TO KEEP GURU SONGS OUT OF YOUR LIBRARY"; color: Theme.textTertiary; font.pixelSize: 10; font.weight: Font.Black; font.letterSpacing: 0.6 }
                Repeater {
                    model: ["Click **Open Music**.", "In Music, choose **Music › Settings…** (Ctrl+,), then **Advanced**.",
                            "**Untick** Add & Delete Playlist Songs.", "Come back here and click **" + dialog.view.actionWord + "**."]
                    delegate: Row {
                        required property var modelData
                        required property int index
                        spacing: 10
                        Rectangle {
                            width: 20
                            height: 20
                            radius: 10
                            gradient: GuruGradient {}
                            anchors.verticalCenter: parent.verticalCenter
                            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: index + 1; color: "white"; font.pixelSize: 11; font.bold: true }
                        }
                        Text {
                            width: steps.width - 30 - (index === 0 ? openButton.width + 10 : 0)
                            textFormat: Text.MarkdownText
                            text: modelData
                            color: Theme.text
                            font.pixelSize: 13
                            wrapMode: Text.WordWrap
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        GlassButton {
                            id: openButton
                            visible: index === 0
                            width: visible ? implicitWidth : 0
                            text: "Open Music"
                            onClicked: dialog.view.openMusic()
                        }
                    }
                }
            }
        }
        Row {
            spacing: 8
            SymbolIcon { name: "checkmark.shield"; size: 13; color: Theme.green }
            Text {
                textFormat: Text.PlainText
                width: content.inner - 30
                text: "Already unticked, or happy to have the songs in your library? Just click " + dialog.view.actionWord
                      + ". If Music does add songs, Tavorin tells you afterwards and offers to remove them."
                color: Theme.textSecondary
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }
        Item {
            width: content.inner
            height: actionButton.implicitHeight
            ThemedCheckBox {
                objectName: "dontShowAgain"
                anchors.verticalCenter: parent.verticalCenter
                text: "Don't show this again"
                checked: dialog.view.dontShowAgain
                onToggled: dialog.view.dontShowAgain = checked
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                GlassButton { objectName: "cancelWarning"; text: "Cancel"; dismissive: true; onClicked: dialog.view.cancelWarning() }
                GuruCapsuleButton {
                    id: actionButton
                    objectName: "confirmWarning"
                    text: dialog.view.actionWord
                    symbol: dialog.view.pendingAction === "save" ? "text.badge.plus" : "play.fill"
                    onClicked: dialog.view.confirmWarning()
                }
            }
        }
    }
}
