import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The Claude key sheet: why a key, four steps to get one, the pasted key checked with
// Anthropic and kept in the keyring, and one status line. Each showing starts afresh. The
// key field is masked: a key is never shown in clear.
Popup {
    id: dialog
    required property QtObject appModel
    // Whether the presenter shows the sheet; `dismissed` asks it to stop.
    property bool shown: false
    // The sheet's state while it is shown.
    readonly property ClaudeKeySheet sheet: loader.item ? loader.item.sheet : null

    signal dismissed()

    objectName: "claudeKey"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    visible: shown
    closePolicy: Popup.CloseOnEscape
    onClosed: if (shown) dismissed()

    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }

    background: Rectangle {
        radius: 14
        color: Theme.panel
        border.color: Theme.panelBorder
    }

    contentItem: Loader {
        id: loader
        active: dialog.shown
        focus: true
        sourceComponent: page
    }

    Component {
        id: page
        Column {
            id: column
            readonly property alias sheet: keySheet
            width: 560
            padding: 24
            spacing: 16

            ClaudeKeySheet { id: keySheet; model: dialog.appModel }

            SheetHeader {
                width: column.width - 2 * column.padding
                icon: "wand.and.sparkles"
                fillGradient: VibeGradient {}
                glow: Theme.purple
                title: "Claude API Key"
                subtitle: "Optional · pay as you go · about five minutes"
            }

            Text {
                width: column.width - 2 * column.padding
                textFormat: Text.MarkdownText
                text: "Tavorin asks Claude to **suggest vibes** for your songs (Look Up Vibes, and as songs play). You use your own Anthropic account: a lookup costs a fraction of a cent, so a few dollars of credit lasts for thousands of songs. Everything else in Tavorin works without it."
                color: Theme.alpha(Theme.text, 0.9)
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }

            Rectangle {
                width: column.width - 2 * column.padding
                height: steps.implicitHeight
                radius: 12
                color: Theme.alpha("white", 0.05)
                border.color: Theme.alpha("white", 0.07)
                Column {
                    id: steps
                    width: parent.width
                    padding: 16
                    spacing: 12
                    Repeater {
                        model: keySheet.steps
                        delegate: Row {
                            id: step
                            required property var modelData
                            spacing: 10
                            Rectangle {
                                width: 22
                                height: 22
                                radius: 11
                                gradient: VibeGradient {}
                                Text {
                                    anchors.centerIn: parent
                                    text: step.modelData.number
                                    color: "white"
                                    font.pixelSize: 12
                                    font.bold: true
                                }
                            }
                            Column {
                                spacing: 6
                                width: steps.width - 2 * steps.padding - 32
                                Text {
                                    objectName: "step" + step.modelData.number
                                    width: parent.width
                                    // Level with the number's circle on the first line.
                                    topPadding: 2
                                    textFormat: Text.MarkdownText
                                    text: step.modelData.text
                                    color: Theme.alpha(Theme.text, 0.9)
                                    font.pixelSize: 13
                                    wrapMode: Text.Wrap
                                }
                                PlainButton {
                                    visible: step.modelData.linkTitle !== ""
                                    text: step.modelData.linkTitle
                                    size: 13
                                    help: String(step.modelData.link)
                                    onClicked: Qt.openUrlExternally(step.modelData.link)
                                }
                            }
                        }
                    }
                }
            }

            Row {
                spacing: 10
                TextField {
                    id: keyField
                    objectName: "keyField"
                    width: column.width - 2 * column.padding - saveButton.width - 10
                    height: 36
                    anchors.verticalCenter: parent.verticalCenter
                    focus: true
                    text: keySheet.key
                    onTextEdited: keySheet.key = text
                    onAccepted: keySheet.save()
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    placeholderText: keySheet.placeholder
                    placeholderTextColor: Theme.textTertiary
                    color: Theme.text
                    selectionColor: Theme.alpha(Theme.blue, 0.6)
                    selectedTextColor: Theme.text
                    font.family: "DejaVu Sans Mono"
                    font.pixelSize: 13
                    leftPadding: 14
                    rightPadding: 14
                    verticalAlignment: TextInput.AlignVCenter
                    background: Rectangle {
                        radius: height / 2
                        color: Theme.alpha("white", 0.07)
                        border.color: keyField.activeFocus ? Theme.alpha(Theme.purple, 0.6) : Theme.alpha("white", 0.1)
                    }
                }
                VibeActionButton {
                    id: saveButton
                    objectName: "saveKey"
                    anchors.verticalCenter: parent.verticalCenter
                    text: keySheet.saveTitle
                    symbol: "key.fill"
                    enabled: keySheet.canSave
                    onClicked: keySheet.save()
                }
            }

            Row {
                objectName: "claudeKeyStatus"
                width: column.width - 2 * column.padding
                spacing: 6
                readonly property color tone: keySheet.statusTone === "amber" ? Theme.orange
                                              : keySheet.statusTone === "red" ? Theme.red
                                              : keySheet.statusTone === "green" ? Theme.green
                                              : keySheet.statusTone === "secondary" ? Theme.textSecondary
                                              : Theme.textTertiary
                SymbolIcon {
                    name: keySheet.statusSymbol
                    size: 12
                    color: parent.tone
                }
                Text {
                    objectName: "keyStatusText"
                    width: parent.width - 22
                    text: keySheet.statusText
                    textFormat: Text.PlainText
                    color: parent.tone
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }

            Text {
                width: column.width - 2 * column.padding
                text: "The key is kept in your system keyring only, never in a file. Only song details go to Anthropic (title, artist, album and the facts chosen in Settings › Vibe Lookup), never your ratings or listening history. Tavorin's own monthly cap is in Settings › Vibe Lookup."
                color: Theme.textTertiary
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }

            Item {
                width: column.width - 2 * column.padding
                height: closeButton.implicitHeight
                GlassButton {
                    objectName: "removeKey"
                    visible: keySheet.hasSavedKey
                    text: "Remove Key"
                    textColor: Theme.red
                    onClicked: keySheet.removeKey()
                }
                GlassButton {
                    id: closeButton
                    objectName: "closeKey"
                    anchors.right: parent.right
                    text: "Close"
                    onClicked: dialog.close()
                }
            }
        }
    }
}
