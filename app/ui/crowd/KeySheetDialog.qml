import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A web service's key sheet: why a key, the steps to get one, the pasted key checked and
// kept in the keyring, and one status line. Each showing starts afresh with a new sheet
// state made from `sheetType`. The key field is masked: a key is never shown in clear.
Popup {
    id: dialog
    required property QtObject appModel
    // Whether the presenter shows the sheet; `dismissed` asks it to stop.
    property bool shown: false
    // The service's sheet state (a KeySheet), made for each showing with the model.
    required property Component sheetType
    // The sheet's state while it is shown.
    readonly property KeySheet sheet: loader.item ? loader.item.sheet : null

    // The service's look and words.
    required property string icon
    required property Gradient accent
    required property color glow
    property color ink: "white"
    required property string title
    required property string subtitle
    required property string intro
    required property string footnote

    signal dismissed()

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
        // In a window too short for the whole sheet, the sheet scrolls.
        SheetScroll {
            readonly property alias sheet: column.sheet
            Column {
                id: column
                readonly property KeySheet sheet: dialog.sheetType.createObject(column, { model: dialog.appModel })
                readonly property real inner: width - 2 * padding
                width: 560
                padding: 24
                spacing: 16

                SheetHeader {
                    width: column.inner
                    icon: dialog.icon
                    fillGradient: dialog.accent
                    glow: dialog.glow
                    title: dialog.title
                    subtitle: dialog.subtitle
                }

                Text {
                    width: column.inner
                    textFormat: Text.MarkdownText
                    text: dialog.intro
                    color: Theme.alpha(Theme.text, 0.9)
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }

                Rectangle {
                    width: column.inner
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
                            model: column.sheet ? column.sheet.steps : []
                            delegate: Row {
                                id: step
                                required property var modelData
                                spacing: 10
                                Rectangle {
                                    width: 22
                                    height: 22
                                    radius: 11
                                    gradient: dialog.accent
                                    Text {
                                        textFormat: Text.PlainText
                                        anchors.centerIn: parent
                                        text: step.modelData.number
                                        color: dialog.ink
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
                                        onClicked: DesktopLinks.open(step.modelData.link)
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
                        width: column.inner - saveButton.width - 10
                        height: 36
                        anchors.verticalCenter: parent.verticalCenter
                        focus: true
                        text: column.sheet ? column.sheet.key : ""
                        onTextEdited: column.sheet.key = text
                        onAccepted: column.sheet.save()
                        echoMode: TextInput.Password
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        placeholderText: column.sheet ? column.sheet.placeholder : ""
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
                            border.color: keyField.activeFocus ? Theme.alpha(dialog.glow, 0.55) : Theme.alpha("white", 0.1)
                        }
                    }
                    AccentActionButton {
                        id: saveButton
                        objectName: "saveKey"
                        anchors.verticalCenter: parent.verticalCenter
                        fill: dialog.accent
                        glow: Theme.alpha(dialog.glow, 0.45)
                        ink: dialog.ink
                        text: column.sheet ? column.sheet.saveTitle : ""
                        symbol: "key.fill"
                        enabled: column.sheet ? column.sheet.canSave : false
                        onClicked: column.sheet.save()
                    }
                }

                Row {
                    objectName: "keyStatus"
                    width: column.inner
                    spacing: 6
                    readonly property string toneName: column.sheet ? column.sheet.statusTone : ""
                    readonly property color tone: toneName === "amber" ? Theme.orange
                                                  : toneName === "red" ? Theme.red
                                                  : toneName === "green" ? Theme.green
                                                  : toneName === "secondary" ? Theme.textSecondary
                                                  : Theme.textTertiary
                    SymbolIcon {
                        name: column.sheet ? column.sheet.statusSymbol : ""
                        size: 12
                        color: parent.tone
                    }
                    Text {
                        objectName: "keyStatusText"
                        width: parent.width - 22
                        text: column.sheet ? column.sheet.statusText : ""
                        // The service's own words come back in it: never markup.
                        textFormat: Text.PlainText
                        color: parent.tone
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                }

                Text {
                    textFormat: Text.PlainText
                    width: column.inner
                    text: dialog.footnote
                    color: Theme.textTertiary
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                }

                Item {
                    width: column.inner
                    height: closeButton.implicitHeight
                    GlassButton {
                        objectName: "removeKey"
                        visible: column.sheet ? column.sheet.hasSavedKey : false
                        text: "Remove Key"
                        textColor: Theme.red
                        onClicked: column.sheet.removeKey()
                    }
                    GlassButton {
                        id: closeButton
                        objectName: "closeKey"
                        dismissive: true
                        anchors.right: parent.right
                        text: "Close"
                        onClicked: dialog.close()
                    }
                }
            }
        }
    }
}
