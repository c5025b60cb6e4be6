import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The controls card: which songs and how many, the Apple genre toggle, the estimate and
// the one button of the fetcher's state, over the line that describes the batch. The two
// rows share one line when they fit, else the action row moves below, to the right.
Item {
    id: card
    required property CrowdFetchControls controls

    objectName: "controlsCard"
    implicitHeight: content.implicitHeight + 20

    // While the pointer rests over the card, the action row keeps its layout: a fetch that
    // starts or ends swaps the button (Fetch, Pause, Resume) and takes the estimate away or
    // brings it back, which would move the button from under the pointer (or the whole row
    // to the other arrangement). The button in its place keeps the width the last one had,
    // a going estimate keeps its room unseen, a coming one waits for the pointer to move.
    HoverHandler { id: cardPointer }
    BarPin { id: pin; pointer: cardPointer }
    // The action row as the fetcher's state lays it out, whatever room it holds now: the
    // row's own width follows only once laid out, after the pin holds again.
    readonly property real actionWidth: appleToggle.implicitWidth + 10
                                        + (card.controls.busy ? 0 : estimate.implicitWidth + 10)
                                        + (card.controls.action === "pause" ? pauseButton.implicitWidth : fetchButton.implicitWidth)
    property bool wide
    Binding on wide {
        when: !pin.holding
        value: scopeRow.implicitWidth + 10 + 10 + card.actionWidth <= card.width - 20
        restoreMode: Binding.RestoreNone
    }
    property bool estimateRoom
    Binding on estimateRoom {
        when: !pin.holding
        value: !card.controls.busy
        restoreMode: Binding.RestoreNone
    }
    property real estimateWidth
    Binding on estimateWidth {
        when: !pin.holding
        value: estimate.implicitWidth
        restoreMode: Binding.RestoreNone
    }
    property real buttonWidth
    Binding on buttonWidth {
        when: !pin.holding
        value: card.controls.action === "pause" ? pauseButton.implicitWidth : fetchButton.implicitWidth
        restoreMode: Binding.RestoreNone
    }

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Theme.alpha("white", 0.035)
        border.width: 1
        border.color: Theme.alpha("white", 0.07)
    }

    Column {
        id: content
        x: 10
        y: 10
        width: card.width - 20
        spacing: 8

        Item {
            width: parent.width
            implicitHeight: card.wide ? Math.max(scopeRow.implicitHeight, actionRow.implicitHeight)
                                      : scopeRow.implicitHeight + 8 + actionRow.implicitHeight

            Row {
                id: scopeRow
                objectName: "scopeRow"
                spacing: 10
                enabled: !card.controls.busy
                opacity: enabled ? 1 : 0.5
                y: card.wide ? (parent.height - height) / 2 : 0

                Text {
                    text: "SONGS"
                    color: Theme.textTertiary
                    font.pixelSize: 11
                    font.bold: true
                    font.letterSpacing: 0.6
                    anchors.verticalCenter: parent.verticalCenter
                }
                PillSegments {
                    objectName: "researchScopePills"
                    items: card.controls.scopeItems
                    selection: card.controls.researchScope
                    fillGradient: AccentGradient {}
                    selectedText: "white"
                    anchors.verticalCenter: parent.verticalCenter
                    onSelected: (value) => card.controls.researchScope = value
                    HoverHandler { id: scopeHover }
                    HoverHelp { text: "Which songs to research"; hovered: scopeHover.hovered }
                }
                Item { width: 10; height: 1 }
                Text {
                    text: "BATCH"
                    color: Theme.textTertiary
                    font.pixelSize: 11
                    font.bold: true
                    font.letterSpacing: 0.6
                    anchors.verticalCenter: parent.verticalCenter
                }
                PillSegments {
                    objectName: "batchPills"
                    items: card.controls.batchItems
                    selection: card.controls.batch
                    fillGradient: AccentGradient {}
                    selectedText: "white"
                    anchors.verticalCenter: parent.verticalCenter
                    onSelected: (value) => card.controls.batch = value
                }
            }

            Row {
                id: actionRow
                objectName: "actionRow"
                spacing: 10
                anchors.right: parent.right
                y: card.wide ? (parent.height - height) / 2 : scopeRow.height + 8

                PillToggle {
                    id: appleToggle
                    objectName: "appleToggle"
                    title: "Apple genre"
                    tint: Theme.orange
                    enabled: !card.controls.busy
                    opacity: enabled ? 1 : 0.5
                    anchors.verticalCenter: parent.verticalCenter
                    onIsOnChanged: card.controls.includeApple = isOn
                    HoverHelp { text: "Also fetch Apple's genre for each album (slower: about 20 albums a minute)"; hovered: appleToggle.hovered }
                    Binding on isOn { value: card.controls.includeApple; restoreMode: Binding.RestoreNone }
                }
                Text {
                    id: estimate
                    textFormat: Text.PlainText
                    objectName: "estimate"
                    visible: card.estimateRoom
                    opacity: card.controls.busy ? 0 : 1
                    width: card.estimateWidth
                    text: card.controls.estimateText
                    color: Theme.textSecondary
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
                // The one button of the fetcher's state, in a place of its own.
                Item {
                    objectName: "actionButtonPlace"
                    width: card.buttonWidth
                    height: Math.max(pauseButton.implicitHeight, fetchButton.implicitHeight)
                    anchors.verticalCenter: parent.verticalCenter
                    GlassButton {
                        id: pauseButton
                        objectName: "pauseButton"
                        visible: card.controls.action === "pause"
                        width: parent.width
                        text: "Pause"
                        symbol: "pause.fill"
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: card.controls.pause()
                    }
                    AccentActionButton {
                        id: fetchButton
                        objectName: "fetchButton"
                        visible: card.controls.action !== "pause"
                        width: parent.width
                        text: card.controls.action === "resume" ? "Resume" : card.controls.fetchTitle
                        symbol: card.controls.action === "resume" ? "play.fill" : "arrow.down.circle.fill"
                        help: card.controls.action === "resume" ? "" : card.controls.fetchHelp
                        enabled: card.controls.action === "resume" || card.controls.canFetch
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: card.controls.act()
                    }
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "description"
            x: 4
            width: parent.width - 4
            text: card.controls.description
            color: Theme.textTertiary
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
