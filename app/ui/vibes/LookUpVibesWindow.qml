import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The window "Look Up Vibes": its own header in place of a title bar with the credit
// pill, the key gate, the choice card, the review and the footer. A run, a save or a
// playlist under way goes on when the window closes.
Window {
    id: window
    required property QtObject appModel

    objectName: "vibes"
    width: 1100
    height: 780
    minimumWidth: 900
    minimumHeight: 560
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "Look Up Vibes"
    color: Theme.background

    readonly property alias controls: controls
    readonly property alias review: review

    LookUpVibesControls { id: controls; appModel: window.appModel }
    // What Return does, and where the focus goes when the control that had it goes away.
    readonly property Item defaultButton: controls.running ? null : choiceCard.lookUpAction
    VibeReviewList { id: review; appModel: window.appModel; runner: controls.runner; shown: window.visible }
    WindowFrameSaver { id: frameSaver; window: window; name: "vibes" }

    // Each opening is a new view: closed and opened again, it starts from its first values.
    // No control holds the focus then: what held it last time may be gone or out of sight.
    onVisibleChanged: if (visible) { controls.startAfresh(); review.startAfresh(); FocusRings.rest(window) }

    // The glow across the top: purple from the leading corner, pink from the trailing one.
    Canvas {
        width: parent.width
        height: 360
        enabled: false
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const lead = ctx.createRadialGradient(0, 0, 0, 0, 0, 620)
            lead.addColorStop(0, Qt.rgba(191 / 255, 90 / 255, 242 / 255, 0.16))
            lead.addColorStop(1, Qt.rgba(191 / 255, 90 / 255, 242 / 255, 0))
            ctx.fillStyle = lead
            ctx.fillRect(0, 0, width, height)
            const trail = ctx.createRadialGradient(width, 0, 0, width, 0, 520)
            trail.addColorStop(0, Qt.rgba(227 / 255, 93 / 255, 216 / 255, 0.08))
            trail.addColorStop(1, Qt.rgba(227 / 255, 93 / 255, 216 / 255, 0))
            ctx.fillStyle = trail
            ctx.fillRect(0, 0, width, height)
            // Faded out towards the band's lower edge, so it shows no seam.
            const fade = ctx.createLinearGradient(0, height * 0.35, 0, height)
            fade.addColorStop(0, Qt.rgba(0, 0, 0, 0))
            fade.addColorStop(1, Qt.rgba(0, 0, 0, 1))
            ctx.globalCompositeOperation = "destination-out"
            ctx.fillStyle = fade
            ctx.fillRect(0, 0, width, height)
            ctx.globalCompositeOperation = "source-over"
        }
    }

    Item {
        id: header
        objectName: "header"
        width: parent.width
        height: 52

        // While the pointer rests over the header, the credit pill keeps at least its width:
        // its balance and the month's spend change as a run is charged or the balance is
        // entered, and a narrower pill would take its edge from under the pointer. A wider
        // one grows into the subtitle's room and still covers where it was.
        HoverHandler { id: headerPointer }
        BarPin { id: pin; pointer: headerPointer }
        property real pillWidth
        Binding on pillWidth {
            when: !pin.holding
            value: balancePill.implicitWidth
            restoreMode: Binding.RestoreNone
        }

        TitleBarArea {
            anchors.fill: parent
            window: window
            onTitleBarDoubleClicked: frameSaver.performTitleBarDoubleClick(window)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: 20

            TrafficLights { window: window }
            RowLayout {
                spacing: 10
                Layout.fillWidth: true
                Item {
                    implicitWidth: 32
                    implicitHeight: 32
                    Rectangle {
                        id: badge
                        anchors.fill: parent
                        radius: width / 2
                        gradient: VibeGradient {}
                        visible: GraphicsInfo.api === GraphicsInfo.Software
                    }
                    DropShadow {
                        anchors.fill: badge
                        source: badge
                        visible: GraphicsInfo.api !== GraphicsInfo.Software
                        verticalOffset: 2
                        radius: 8
                        samples: 17
                        color: Theme.alpha(Theme.purple, 0.45)
                    }
                    SymbolIcon { anchors.centerIn: parent; name: "wand.and.sparkles"; size: 15; font.bold: true; color: "white" }
                }
                Text {
                    text: "Look Up Vibes"
                    color: Theme.text
                    font.pixelSize: 20
                    font.bold: true
                    font.letterSpacing: -0.3
                }
                Text {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: "Claude suggests vibes · from memory first, the web for songs it doesn't know · nothing is written until you click"
                    color: Theme.textTertiary
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    HoverHandler { id: subtitleHover }
                    HoverHelp {
                        text: "Claude suggests vibes for the songs you choose. It answers from memory first; songs it doesn't know (most new releases) are researched on the web. Nothing is written until you click a suggestion: click to add it to the song's tags, ✕ to reject it."
                        hovered: subtitleHover.hovered
                    }
                }
            }
            VibeBalancePill {
                id: balancePill
                appModel: window.appModel
                Layout.preferredWidth: Math.max(header.pillWidth, implicitWidth)
            }
            HelpLinkButton { appModel: window.appModel; topic: "vibes" }
        }
    }

    ColumnLayout {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 2
        anchors.bottom: footer.top
        anchors.bottomMargin: 14
        x: 24
        width: parent.width - 48
        spacing: 12

        // The key gate.
        Item {
            objectName: "keyGate"
            visible: !controls.hasKey
            Layout.fillWidth: true
            implicitHeight: gateRow.implicitHeight + 12
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Theme.alpha(Theme.orange, 0.12)
                border.width: 1
                border.color: Theme.alpha(Theme.orange, 0.35)
            }
            RowLayout {
                id: gateRow
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 6
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                spacing: 10
                SymbolIcon { name: "key.fill"; size: 13; color: Theme.orange }
                Text {
                    Layout.fillWidth: true
                    text: "Looking up vibes needs your own Anthropic API key (Claude). It costs a fraction of a cent per song, billed by Anthropic."
                    color: Theme.text
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                GlassButton {
                    objectName: "setUpKey"
                    text: "Set Up Claude Key…"
                    onClicked: controls.showingKeySheet = true
                }
            }
        }

        LookUpChoiceCard {
            id: choiceCard
            Layout.fillWidth: true
            controls: controls
        }

        VibeReviewBox {
            Layout.fillWidth: true
            Layout.fillHeight: true
            review: review
        }
    }

    VibeReviewFooter {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        review: review
        onCloseClicked: window.close()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !controls.running && controls.canLookUp
        onActivated: controls.beginLookUp()
    }
    // Escape closes the window once nothing is open in it; Ctrl+W, Ctrl+Z and Ctrl+Shift+Z
    // are the app's (MenuShortcuts): an undo here takes back the last song accepted here too.
    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: window.close()
    }

    WindowEdges { window: window }

    ClaudeKeyDialog {
        appModel: window.appModel
        shown: controls.showingKeySheet
        onDismissed: controls.keySheetClosed()
    }
    LookUpConfirmDialog { controls: controls }
    VibeConfirmation {
        objectName: "writeErrorAlert"
        shown: review.writeError !== ""
        title: "Couldn't save the tag"
        message: review.writeError
        confirmTitle: "OK"
        cancellable: false
        onDismissed: review.clearWriteError()
    }

    AppWindowKit {}
    InfoViewsHost { appModel: window.appModel }
}
