import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavorin.Ui

// The choice card: which songs and how many, the model and web search, the Look Up (or
// Stop) button, and the summary line with the estimate.
Rectangle {
    id: card
    required property LookUpVibesControls controls
    // Look Up: the window's default action (Return), while no run works.
    readonly property Item lookUpAction: lookUpButton

    implicitHeight: column.implicitHeight + 20
    radius: 18
    color: Theme.alpha(Theme.panelRaised, 0.85)
    border.color: Theme.alpha("white", 0.07)

    // While the pointer rests over the card, the button keeps at least its width: a run
    // that starts or ends swaps Look Up and Stop (Stop becomes Stopping…), and a narrower
    // button would take its edge from under the pointer. A wider one grows into the room
    // before it and still covers where the last one was.
    HoverHandler { id: cardPointer }
    BarPin { id: pin; pointer: cardPointer }
    property real buttonWidth
    Binding on buttonWidth {
        when: !pin.holding
        value: card.controls.running ? stopButton.implicitWidth : lookUpButton.implicitWidth
        restoreMode: Binding.RestoreNone
    }

    ColumnLayout {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8

        Flow {
            Layout.fillWidth: true
            spacing: 10
            enabled: !card.controls.running
            opacity: enabled ? 1 : 0.5
            Row {
                spacing: 10
                SectionWord { text: "Songs" }
                PillMenu {
                    objectName: "newnessMenu"
                    symbol: "calendar"
                    title: card.controls.newnessTitle
                    ThemedMenuItem {
                        text: card.controls.newnessItems[0].label
                        current: card.controls.newness === card.controls.newnessItems[0].value
                        onTriggered: card.controls.newness = card.controls.newnessItems[0].value
                    }
                    ThemedMenuItem {
                        text: card.controls.newnessItems[1].label
                        current: card.controls.newness === card.controls.newnessItems[1].value
                        onTriggered: card.controls.newness = card.controls.newnessItems[1].value
                    }
                    ThemedMenuItem {
                        text: card.controls.newnessItems[2].label
                        current: card.controls.newness === card.controls.newnessItems[2].value
                        onTriggered: card.controls.newness = card.controls.newnessItems[2].value
                    }
                    ThemedMenuItem {
                        text: card.controls.newnessItems[3].label
                        current: card.controls.newness === card.controls.newnessItems[3].value
                        onTriggered: card.controls.newness = card.controls.newnessItems[3].value
                    }
                }
                PillMenu {
                    objectName: "ratingMenu"
                    symbol: "star"
                    title: card.controls.ratingTitle
                    ThemedMenuItem {
                        text: card.controls.ratingItems[0].label
                        current: card.controls.rating === card.controls.ratingItems[0].value
                        onTriggered: card.controls.rating = card.controls.ratingItems[0].value
                    }
                    ThemedMenuItem {
                        text: card.controls.ratingItems[1].label
                        current: card.controls.rating === card.controls.ratingItems[1].value
                        onTriggered: card.controls.rating = card.controls.ratingItems[1].value
                    }
                    ThemedMenuItem {
                        text: card.controls.ratingItems[2].label
                        current: card.controls.rating === card.controls.ratingItems[2].value
                        onTriggered: card.controls.rating = card.controls.ratingItems[2].value
                    }
                    ThemedMenuItem {
                        text: card.controls.ratingItems[3].label
                        current: card.controls.rating === card.controls.ratingItems[3].value
                        onTriggered: card.controls.rating = card.controls.ratingItems[3].value
                    }
                }
                ChoiceToggle {
                    id: withoutVibe
                    objectName: "withoutVibe"
                    title: "No Vibe tag yet"
                    tint: Theme.purple
                    value: card.controls.withoutVibe
                    onFlipped: (on) => card.controls.withoutVibe = on
                    HoverHelp { text: "Only songs without a Vibe tag"; hovered: withoutVibe.hovered }
                }
                ChoiceToggle {
                    id: skipLooked
                    objectName: "skipLookedUp"
                    title: "Skip looked up"
                    tint: Theme.purple
                    value: card.controls.skipLookedUp
                    onFlipped: (on) => card.controls.skipLookedUp = on
                    HoverHelp { text: "Skip songs already looked up"; hovered: skipLooked.hovered }
                }
            }
            Row {
                spacing: 10
                SectionWord { text: "Batch" }
                PillSegments {
                    objectName: "batchSegments"
                    anchors.verticalCenter: parent.verticalCenter
                    items: card.controls.batchItems
                    selection: card.controls.batch
                    fillGradient: VibeGradient {}
                    selectedText: "white"
                    onSelected: (value) => card.controls.batch = value
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Row {
                spacing: 10
                enabled: !card.controls.running
                opacity: enabled ? 1 : 0.5
                SectionWord { text: "Claude" }
                PillSegments {
                    objectName: "modelSegments"
                    anchors.verticalCenter: parent.verticalCenter
                    items: card.controls.modelItems
                    selection: card.controls.vibeModel
                    fillGradient: VibeGradient {}
                    selectedText: "white"
                    onSelected: (value) => card.controls.vibeModel = value
                }
                ChoiceToggle {
                    id: searchToggle
                    objectName: "webSearch"
                    title: "Web search"
                    tint: Theme.purple
                    value: card.controls.search
                    onFlipped: (on) => card.controls.search = on
                    HoverHelp { text: card.controls.searchHelp; hovered: searchToggle.hovered }
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 10 }
            // Look Up, or Stop while a run is under way, in a place of their own.
            Item {
                objectName: "lookUpPlace"
                Layout.preferredWidth: Math.max(card.buttonWidth, card.controls.running ? stopButton.implicitWidth
                                                                                        : lookUpButton.implicitWidth)
                implicitHeight: Math.max(lookUpButton.implicitHeight, stopButton.implicitHeight)
                VibeActionButton {
                    id: lookUpButton
                    objectName: "lookUpButton"
                    visible: !card.controls.running
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.controls.lookUpTitle
                    symbol: "wand.and.sparkles"
                    enabled: card.controls.canLookUp
                    help: card.controls.lookUpHelp
                    onClicked: card.controls.beginLookUp()
                }
                GlassButton {
                    id: stopButton
                    objectName: "stopButton"
                    visible: card.controls.running
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.controls.stopping ? "Stopping…" : "Stop"
                    enabled: !card.controls.stopping
                    symbol: "stop.fill"
                    onClicked: card.controls.stop()
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "summary"
            Layout.fillWidth: true
            leftPadding: 4
            text: card.controls.summary
            color: Theme.textTertiary
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    // A toggle that always draws its choice's value: a click asks for the other value and
    // never takes the toggle's state off the choice, so a choice set afresh (the window
    // opened again) is drawn as it is, and the next click turns it.
    component ChoiceToggle: PillToggle {
        id: choiceToggle
        required property bool value
        signal flipped(bool on)
        onToggled: flipped(checked)
        Binding on isOn { value: choiceToggle.value }
    }

    component SectionWord: Text {
        anchors.verticalCenter: parent.verticalCenter
        text: ""
        font.capitalization: Font.AllUppercase
        font.pixelSize: 11
        font.bold: true
        font.letterSpacing: 0.6
        color: Theme.textTertiary
    }
}
