import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The grow card of the now-playing column: how to add songs to an empty library, or Guru
// Discover for a small one. `openWindow` asks the main window to open a window by its id.
Rectangle {
    id: card
    required property QtObject appModel
    signal openWindow(string id)

    objectName: "growLibraryCard"
    visible: grow.kind !== "none"
    implicitHeight: visible ? column.implicitHeight + 20 : 0
    radius: 10
    color: Theme.alpha(Theme.purple, 0.12)
    border.width: 1
    border.color: Theme.alpha(Theme.purple, 0.25)

    GrowLibraryView { id: grow; appModel: card.appModel }

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
        Row {
            spacing: 6
            SymbolIcon {
                name: grow.kind === "empty" ? "music.note.house" : "sparkles"
                size: 13
                color: Theme.text
                anchors.verticalCenter: parent.verticalCenter
            }
            Text { textFormat: Text.PlainText; text: grow.title; color: Theme.text; font.pixelSize: 13; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
        }
        Text {
            width: parent.width
            text: grow.message
            textFormat: Text.MarkdownText
            color: Theme.textSecondary
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        // The buttons wrap to a second line before they reach Not Now.
        Item {
            width: parent.width
            height: buttons.implicitHeight
            Flow {
                id: buttons
                width: parent.width - (notNow.visible ? notNow.implicitWidth + 8 : 0)
                spacing: 8
                GlassButton {
                    visible: grow.kind === "empty"
                    text: "Open Music"
                    onClicked: grow.openMusic()
                }
                GlassButton { visible: grow.kind === "empty"; text: "Rescan Library"; onClicked: grow.rescan() }
                GlassButton {
                    objectName: "growWithGuru"
                    visible: grow.kind === "small"
                    text: "Grow with Guru"
                    symbol: "sparkles"
                    enabled: grow.canGrow
                    onClicked: card.openWindow(grow.growWithGuru())
                }
                GlassButton {
                    id: tryButton
                    objectName: "growTryAppleMusic"
                    visible: grow.showsTryAppleMusic
                    text: "Try Apple Music"
                    onClicked: grow.tryAppleMusic()
                }
            }
            AbstractButton {
                id: notNow
                objectName: "growNotNow"
                visible: grow.kind === "small"
                anchors.right: parent.right
                // Level with the first line of buttons.
                y: Math.max(0, (tryButton.implicitHeight - height) / 2)
                hoverEnabled: true
                HoverHelp { text: "Hide this; the Welcome screen (Help menu) still explains it"; hovered: notNow.hovered }
                contentItem: Text { text: "Not Now"; color: Theme.textTertiary; font.pixelSize: 12 }
                background: null
                onClicked: grow.notNow()
            }
        }
    }
}
