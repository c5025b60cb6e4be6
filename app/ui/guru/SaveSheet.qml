import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// Save as Playlist: the playlist's name and what will be saved. Confirming only closes
// the sheet; the window then asks for the save (after the Music setting warning).
Popup {
    id: dialog
    required property GuruDiscoverView view

    objectName: "saveSheet"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    visible: view.askingName
    closePolicy: Popup.CloseOnEscape
    onClosed: view.saveSheetClosed(false)
    onOpened: field.forceActiveFocus()
    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }

    SavePlaylistSheet { id: sheet; view: dialog.view }

    background: Rectangle {
        radius: 16
        color: Theme.background
        border.color: Theme.panelBorder
        Rectangle {
            anchors.fill: parent
            radius: 16
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(191 / 255, 90 / 255, 242 / 255, 0.10) }
                GradientStop { position: 0.6; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(255 / 255, 55 / 255, 95 / 255, 0.06) }
            }
        }
    }

    contentItem: Column {
        objectName: "saveSheetBody"
        width: 480
        padding: 24
        spacing: 16

        Row {
            spacing: 18
            // The cover mosaic: four covers, the first alone, or the gradient.
            Rectangle {
                width: 112
                height: 112
                radius: 14
                clip: true
                gradient: sheet.mosaic.length === 0 ? mosaicFill : null
                color: Theme.panelRaised
                border.width: 1
                border.color: Theme.alpha("white", 0.12)
                GuruGradient { id: mosaicFill }
                Grid {
                    objectName: "mosaic"
                    columns: sheet.mosaic.length === 4 ? 2 : 1
                    // The covers take the mosaic's rounded corners (a clip alone is square).
                    layer.enabled: sheet.mosaic.length > 0 && GraphicsInfo.api !== GraphicsInfo.Software
                    layer.effect: OpacityMask {
                        maskSource: Rectangle { width: 112; height: 112; radius: 14 }
                    }
                    Repeater {
                        model: sheet.mosaic
                        CoverArt {
                            required property var modelData
                            width: sheet.mosaic.length === 4 ? 56 : 112
                            height: width
                            source: modelData.coverUrl
                            placeholder: modelData.placeholder
                            cornerRadius: 0
                        }
                    }
                }
            }
            Column {
                width: 480 - 48 - 112 - 18
                spacing: 6
                // The caption in the Guru gradient; the software renderer draws no masks
                // and shows it plain purple.
                Item {
                    objectName: "newPlaylistCaption"
                    width: caption.implicitWidth
                    height: caption.implicitHeight
                    Text {
                        id: caption
                        text: "NEW PLAYLIST"
                        color: Theme.purple
                        font.pixelSize: 11
                        font.weight: Font.Black
                        font.letterSpacing: 0.8
                        visible: GraphicsInfo.api === GraphicsInfo.Software
                    }
                    OpacityMask {
                        anchors.fill: parent
                        visible: GraphicsInfo.api !== GraphicsInfo.Software
                        source: Rectangle { width: caption.width; height: caption.height; gradient: GuruGradient {} }
                        maskSource: caption
                    }
                }
                TextArea {
                    id: field
                    objectName: "playlistName"
                    width: parent.width
                    padding: 0
                    placeholderText: "Playlist name"
                    placeholderTextColor: Theme.textTertiary
                    text: dialog.view.saveName
                    color: Theme.text
                    font.pixelSize: sheet.nameSize
                    font.weight: Font.Black
                    wrapMode: TextEdit.Wrap
                    background: null
                    // At the length limit the name takes no more: what fits is kept and the
                    // caret stays where the typing was.
                    onTextChanged: {
                        const name = dialog.view.saveName
                        const typed = text
                        if (typed === name)
                            return
                        const caret = cursorPosition
                        const grown = typed.length - name.length
                        dialog.view.saveName = typed
                        const kept = dialog.view.saveName
                        if (kept === typed)
                            return
                        if (text !== kept)
                            text = kept
                        cursorPosition = Math.max(0, Math.min(kept.length, kept === name ? caret - grown : caret))
                    }
                    Connections {
                        target: dialog.view
                        function onSaveNameChanged() { if (field.text !== dialog.view.saveName) field.text = dialog.view.saveName }
                    }
                    // Tab leaves the name for the buttons, as in any other field of one line.
                    Keys.onTabPressed: (event) => {
                        event.accepted = true
                        field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    }
                    Keys.onBacktabPressed: (event) => {
                        event.accepted = true
                        field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    }
                    Keys.onReturnPressed: (event) => { event.accepted = true; sheet.save() }
                    Keys.onEnterPressed: (event) => { event.accepted = true; sheet.save() }
                }
                Item {
                    objectName: "nameUnderline"
                    width: parent.width
                    height: 2
                    readonly property bool focused: field.activeFocus
                    Rectangle {
                        anchors.fill: parent
                        radius: 1
                        color: Theme.alpha("white", 0.12)
                    }
                    // Focused, the line takes the Guru gradient, fading in.
                    Rectangle {
                        anchors.fill: parent
                        radius: 1
                        gradient: GuruGradient {}
                        opacity: parent.focused ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 200 } }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "summaryLine"
                    text: sheet.summaryLine
                    color: Theme.textSecondary
                    font.pixelSize: 12
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "nameProblem"
                    visible: text !== ""
                    width: parent.width
                    text: sheet.nameProblem
                    color: Theme.red
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }

        Column {
            width: 480 - 48
            spacing: 6
            Text {
                textFormat: Text.PlainText
                visible: text !== ""
                width: parent.width
                text: sheet.artistLine
                color: Theme.textSecondary
                font.pixelSize: 12
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            // A long seed title is cut inside the sheet.
            Row {
                visible: sheet.seedLine !== ""
                width: parent.width
                spacing: 6
                SymbolIcon { id: seedIcon; name: "sparkles"; size: 11; color: Theme.textTertiary }
                Text {
                    textFormat: Text.PlainText
                    objectName: "sheetSeedLine"
                    width: parent.width - seedIcon.width - parent.spacing
                    text: sheet.seedLine
                    color: Theme.textTertiary
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Row {
                visible: sheet.leftOut > 0
                spacing: 6
                SymbolIcon { name: "info.circle"; size: 11; color: Theme.textTertiary }
                Text { textFormat: Text.PlainText; objectName: "leftOutLine"; text: sheet.leftOutLine; color: Theme.textTertiary; font.pixelSize: 12 }
            }
        }

        Item {
            width: 480 - 48
            height: saveButton.implicitHeight
            Row {
                spacing: 6
                anchors.verticalCenter: parent.verticalCenter
                SymbolIcon { name: "music.note.house"; size: 11; color: Theme.textTertiary; anchors.verticalCenter: parent.verticalCenter }
                Text { text: "Saved to your Apple Music library"; color: Theme.textTertiary; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                GlassButton { objectName: "cancelSave"; text: "Cancel"; dismissive: true; onClicked: sheet.cancel() }
                GuruCapsuleButton {
                    id: saveButton
                    objectName: "confirmSave"
                    text: "Save"
                    symbol: "text.badge.plus"
                    dimmed: 0.4
                    enabled: sheet.canSave
                    onClicked: sheet.save()
                }
            }
        }
    }
}
