import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The sheet before a run: songs, model, web search, the estimated cost against the
// entered credit and the month's spend. Return starts, Escape cancels.
ConfirmSheet {
    id: dialog
    required property LookUpVibesControls controls
    readonly property var sheet: controls.confirmSheet

    objectName: "lookUpConfirm"
    defaultButton: start
    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }
    padding: 22
    preferredContentWidth: 420 - 44
    visible: controls.confirming
    onClosed: controls.confirming = false

    background: Rectangle {
        radius: 14
        color: Theme.panel
        border.color: Theme.panelBorder
    }

    contentItem: Column {
        spacing: 18

        Row {
            spacing: 14
            Item {
                width: 44
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    id: badge
                    anchors.fill: parent
                    radius: 22
                    gradient: VibeGradient {}
                    visible: GraphicsInfo.api === GraphicsInfo.Software
                }
                DropShadow {
                    anchors.fill: badge
                    source: badge
                    visible: GraphicsInfo.api !== GraphicsInfo.Software
                    verticalOffset: 3
                    radius: 10
                    samples: 21
                    color: Theme.alpha(Theme.purple, 0.45)
                }
                SymbolIcon { anchors.centerIn: parent; name: "wand.and.sparkles"; size: 20; font.bold: true; color: "white" }
            }
            Column {
                width: dialog.availableWidth - 44 - 14
                spacing: 3
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    textFormat: Text.PlainText
                    objectName: "confirmTitle"
                    width: parent.width
                    text: dialog.sheet.title
                    color: Theme.text
                    font.pixelSize: 18
                    font.bold: true
                    wrapMode: Text.WordWrap
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: dialog.sheet.subtitle
                    color: Theme.textSecondary
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
            }
        }

        Rectangle {
            width: parent.width
            height: rows.implicitHeight
            radius: 12
            color: Theme.alpha("white", 0.05)
            border.color: Theme.alpha("white", 0.07)
            Column {
                id: rows
                x: 14
                width: parent.width - 28
                Repeater {
                    model: dialog.sheet.rows
                    delegate: Column {
                        id: costRow
                        required property var modelData
                        required property int index
                        width: rows.width
                        Rectangle {
                            visible: costRow.index > 0
                            width: parent.width
                            height: 1
                            color: Theme.alpha("white", 0.06)
                        }
                        Item {
                            width: parent.width
                            height: value.implicitHeight + 18
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: costRow.modelData.label
                                color: Theme.textSecondary
                                font.pixelSize: 13
                            }
                            Text {
                                id: value
                                textFormat: Text.PlainText
                                objectName: "costValue:" + costRow.modelData.label
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: costRow.modelData.value
                                color: costRow.modelData.tone === "amber" ? Theme.orange
                                       : costRow.modelData.tone === "primary" ? Theme.text : Theme.textSecondary
                                font.pixelSize: 13
                                font.weight: costRow.modelData.weight === "bold" ? Font.Bold : Font.Medium
                            }
                        }
                    }
                }
            }
        }

        Text {
            width: parent.width
            text: "Nothing is written to your songs until you accept a suggestion."
            color: Theme.textTertiary
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }

        Row {
            anchors.right: parent.right
            spacing: 10
            GlassButton {
                objectName: "confirmCancel"
                dismissive: true
                anchors.verticalCenter: parent.verticalCenter
                text: "Cancel"
                onClicked: dialog.close()
            }
            VibeActionButton {
                id: start
                objectName: "confirmStart"
                text: dialog.sheet.startTitle
                symbol: "wand.and.sparkles"
                onClicked: dialog.controls.confirmStart()
            }
        }
    }
}
