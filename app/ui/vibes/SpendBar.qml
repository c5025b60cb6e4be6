import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// What Claude look-ups cost this month against the cap, and the credit balance as far as
// Tavorin can follow it, with the popover that enters or corrects it.
Row {
    id: bar
    required property QtObject appModel
    property bool showSettingsLink: false
    property bool stackLinks: false
    // The links in a column of their own beside the lines (a wide, low bar), not under them.
    property bool linksBeside: false
    // Where the bar is given a width, its lines wrap inside it; otherwise each keeps its length.
    property real lineWidth: -1
    // The settings link was followed (a popover holding the bar closes).
    signal settingsOpened()
    readonly property alias view: spend

    readonly property real textWidth: lineWidth < 0 ? -1
                                      : linksBeside ? Math.max(0, lineWidth - links.implicitWidth - spacing) : lineWidth
    // The balance, its label and its button on one line where they fit; else the label
    // goes above them.
    readonly property bool balanceOnOneLine: textWidth < 0
        || balanceLabel.implicitWidth + balance.implicitWidth + editButton.implicitWidth + 12 <= textWidth

    spacing: 16

    VibeSpendBar { id: spend; appModel: bar.appModel }

    Column {
        id: lines
        spacing: 6
        Text {
            visible: !bar.balanceOnOneLine
            text: "Balance"
            color: Theme.textSecondary
            font.pixelSize: 13
        }
        Row {
            spacing: 6
            Text {
                id: balanceLabel
                visible: bar.balanceOnOneLine
                anchors.baseline: balance.baseline
                text: "Balance"
                color: Theme.textSecondary
                font.pixelSize: 13
            }
            Text {
                id: balance
                textFormat: Text.PlainText
                objectName: "spendBalance"
                text: spend.balanceText
                color: !spend.hasBalance ? Theme.textTertiary : spend.low ? Theme.orange : Theme.text
                font.pixelSize: spend.hasBalance ? 20 : 13
                font.weight: spend.hasBalance ? Font.DemiBold : Font.Normal
            }
            PlainButton {
                id: editButton
                objectName: "editBalance"
                anchors.baseline: balance.baseline
                text: spend.editTitle
                size: 13
                onClicked: spend.beginEdit()
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "spendEntered"
            visible: spend.enteredLine !== ""
            width: bar.textWidth >= 0 ? bar.textWidth : implicitWidth
            text: spend.enteredLine
            color: Theme.textTertiary
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            objectName: "spendMonth"
            width: bar.textWidth >= 0 ? bar.textWidth : implicitWidth
            text: spend.monthLine
            color: Theme.textSecondary
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    // The two links side by side, or one above the other where the bar is narrow; under
    // the lines, or beside them.
    Grid {
        id: links
        parent: bar.linksBeside ? bar : lines
        // A row places its children across and a column down, each leaving the other
        // coordinate where the last one put it.
        onParentChanged: {
            if (parent === bar)
                y = 0
            else
                x = 0
        }
        columns: bar.stackLinks || bar.linksBeside ? 1 : 2
        columnSpacing: 12
        rowSpacing: 4
        PlainButton {
            text: "Anthropic Billing"
            size: 12
            help: String(spend.billingLink)
            onClicked: DesktopLinks.open(spend.billingLink)
        }
        PlainButton {
            visible: bar.showSettingsLink
            text: "Vibe Lookup Settings…"
            size: 12
            objectName: "vibeLookupSettings"
            enabled: Scenes.has("settings")
            onClicked: {
                spend.openSettings()
                bar.settingsOpened()
            }
        }
    }

    // Below its button, or above it where the bar stands near the window's bottom.
    ThemedPopover {
        id: editor
        objectName: "balanceEditor"
        parent: editButton
        opensFrom: editButton
        x: -20
        width: 300
        padding: 14
        focus: true
        visible: spend.editing
        onClosed: spend.editing = false
        background: Rectangle {
            radius: 10
            color: Theme.panelRaised
            border.color: Theme.panelBorder
        }
        // Scrolls where the window is too short for the whole editor on either side.
        contentItem: SheetScroll {
            objectName: "balanceEditorContent"
            reserved: 28
            Column {
                spacing: 10
                Text {
                    text: "Credit balance"
                    color: Theme.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    width: 272
                    text: "Copy it from Anthropic's billing page. Tavorin subtracts each lookup's cost from it; other use of your Anthropic account isn't counted."
                    color: Theme.textSecondary
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                }
                Row {
                    spacing: 8
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "$"
                        color: Theme.text
                        font.pixelSize: 13
                    }
                    TextField {
                        id: entry
                        objectName: "balanceEntry"
                        width: 90
                        height: 28
                        focus: true
                        text: spend.entry
                        onTextEdited: spend.entry = text
                        onAccepted: spend.save()
                        placeholderText: "5.00"
                        placeholderTextColor: Theme.textTertiary
                        color: Theme.text
                        font.pixelSize: 13
                        background: Rectangle {
                            radius: 6
                            color: Theme.alpha("white", 0.07)
                            border.color: entry.activeFocus ? Theme.alpha(Theme.purple, 0.6) : Theme.alpha("white", 0.1)
                        }
                    }
                    GlassButton {
                        objectName: "saveBalance"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Save"
                        enabled: spend.canSave && spend.entryError.length === 0
                        onClicked: spend.save()
                    }
                }
                Text {
                    objectName: "balanceError"
                    visible: text.length > 0
                    width: 272
                    text: spend.entryError
                    textFormat: Text.PlainText
                    color: Theme.red
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                }
                PlainButton {
                    objectName: "clearBalance"
                    dismissive: true
                    visible: spend.hasBalance
                    text: "Clear"
                    color: Theme.red
                    size: 12
                    onClicked: spend.clear()
                }
            }
        }
    }
}
