import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The window "Find Original Years": which songs and how many to look up on MusicBrainz,
// the run's progress, this session's findings with Save Selected and Play. The run is the
// model's year fetcher's, so closing the window never stops it; the window's own choices
// start over each time it opens.
Window {
    id: window
    required property QtObject appModel

    objectName: "years"
    // What Return does, and where the focus goes when the control that had it goes away:
    // Resume while paused, Look Up while no run works.
    readonly property Item defaultButton: years.fetcherState === "paused" ? resumeButton : !years.busy ? lookUpButton : null
    width: 1000
    height: 700
    minimumWidth: 860
    minimumHeight: 520
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "Find Original Years"
    color: Qt.rgba(22 / 255, 22 / 255, 24 / 255, 1)

    readonly property alias view: years
    readonly property color cyan: Qt.rgba(100 / 255, 210 / 255, 1, 1)

    component YearsGradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.rgba(100 / 255, 210 / 255, 1, 1) }
        GradientStop { position: 0.5; color: Qt.rgba(10 / 255, 132 / 255, 1, 1) }
        GradientStop { position: 1; color: Qt.rgba(94 / 255, 92 / 255, 230 / 255, 1) }
    }
    // The call to action: bold white label and symbol on the years gradient.
    component ActionLabel: AbstractButton {
        id: action
        property string symbol
        property string help
        implicitWidth: actionRow.implicitWidth + 32
        implicitHeight: 36
        hoverEnabled: true
        opacity: enabled ? 1 : 0.5
        Accessible.name: text
        HoverHelp { text: action.help; hovered: action.hovered }
        background: Item {
            Rectangle {
                id: capsule
                anchors.fill: parent
                radius: height / 2
                gradient: YearsGradient {}
            }
            DropShadow {
                anchors.fill: capsule
                source: capsule
                visible: GraphicsInfo.api !== GraphicsInfo.Software
                verticalOffset: 3
                radius: 10
                samples: 21
                color: Theme.alpha(Theme.blue, 0.45)
                z: -1
            }
        }
        contentItem: Item {
            Row {
                id: actionRow
                anchors.centerIn: parent
                spacing: 6
                SymbolIcon { anchors.verticalCenter: parent.verticalCenter; name: action.symbol; size: 12; color: "white" }
                Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: action.text; color: "white"; font.pixelSize: 13; font.bold: true }
            }
        }
    }

    OriginalYearsView {
        id: years
        appModel: window.appModel
        onCloseRequested: window.close()
    }
    WindowFrameSaver { id: frameSaver; window: window; name: "years" }
    // The window is kept when closed: its own choices start over as it goes, so that the
    // next opening shows them from its first frame, and again as it opens.
    onVisibleChanged: years.startAfresh()

    // The cool glow along the top: cyan from the leading corner, indigo from the trailing one.
    Canvas {
        width: parent.width
        height: 360
        enabled: false
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const lead = ctx.createRadialGradient(0, 0, 0, 0, 0, 620)
            lead.addColorStop(0, Qt.rgba(100 / 255, 210 / 255, 1, 0.14))
            lead.addColorStop(1, Qt.rgba(100 / 255, 210 / 255, 1, 0))
            ctx.fillStyle = lead
            ctx.fillRect(0, 0, width, height)
            const trail = ctx.createRadialGradient(width, 0, 0, width, 0, 520)
            trail.addColorStop(0, Qt.rgba(94 / 255, 92 / 255, 230 / 255, 0.08))
            trail.addColorStop(1, Qt.rgba(94 / 255, 92 / 255, 230 / 255, 0))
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
                        visible: GraphicsInfo.api === GraphicsInfo.Software
                        gradient: YearsGradient {}
                    }
                    DropShadow {
                        anchors.fill: badge
                        source: badge
                        visible: GraphicsInfo.api !== GraphicsInfo.Software
                        verticalOffset: 2
                        radius: 8
                        samples: 17
                        color: Qt.rgba(100 / 255, 210 / 255, 1, 0.45)
                    }
                    SymbolIcon { anchors.centerIn: parent; name: "calendar.badge.clock"; size: 13; font.bold: true; color: "white" }
                }
                Text { text: "Find Original Years"; color: Theme.text; font.pixelSize: 20; font.bold: true; font.letterSpacing: -0.3 }
                Text {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: "When each song first came out, from MusicBrainz \u00B7 sure matches saved as they're found"
                    color: Theme.textTertiary
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    HoverHandler { id: subtitleHover }
                    HoverHelp {
                        text: "Remasters and compilations carry the year of that release. MusicBrainz knows when each song first came out. Sure matches are saved as they're found: into the Year field when it's empty, otherwise as [rel: 1983] in Comments (the Year stays). Unsure matches wait in the list for you."
                        hovered: subtitleHover.hovered
                    }
                }
            }
            HelpLinkButton { appModel: window.appModel; topic: "years" }
        }
    }

    Column {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 2
        anchors.bottom: footer.top
        anchors.bottomMargin: 14
        x: 24
        width: parent.width - 48
        spacing: 12

        Rectangle {
            id: controlsBox
            width: parent.width
            height: controlsColumn.implicitHeight + 20
            radius: 18
            color: Theme.alpha("white", 0.04)
            border.color: Theme.alpha("white", 0.07)
            Column {
                id: controlsColumn
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 8
                // One row when the selectors and the actions fit side by side, else the
                // actions on a row of their own under the selectors, at the trailing edge.
                Item {
                    id: controlRow
                    objectName: "controlRow"
                    // While the pointer rests over the row, the actions keep their layout: a
                    // run that starts, pauses or ends swaps the button (Look Up, Pause,
                    // Resume) and takes the estimate away or brings it back, which would move
                    // the button from under the pointer (or the actions to the other
                    // arrangement). The button in its place keeps the width the last one
                    // had, a going estimate keeps its room unseen, a coming one waits.
                    HoverHandler { id: rowPointer }
                    BarPin { id: rowPin; pointer: rowPointer }
                    // The actions as the run's state lays them out, whatever room they hold now.
                    readonly property real stateButtonWidth: years.fetcherState === "running" ? pauseButton.implicitWidth
                                                             : years.fetcherState === "paused" ? resumeButton.implicitWidth
                                                                                               : lookUpButton.implicitWidth
                    readonly property real actionsWidth: (years.busy ? 0 : estimate.implicitWidth + 10) + stateButtonWidth
                    property bool oneRow
                    Binding on oneRow {
                        when: !rowPin.holding
                        value: selectors.implicitWidth + 10 + controlRow.actionsWidth <= controlRow.width
                        restoreMode: Binding.RestoreNone
                    }
                    property bool estimateRoom
                    Binding on estimateRoom {
                        when: !rowPin.holding
                        value: !years.busy
                        restoreMode: Binding.RestoreNone
                    }
                    property real estimateWidth
                    Binding on estimateWidth {
                        when: !rowPin.holding
                        value: estimate.implicitWidth
                        restoreMode: Binding.RestoreNone
                    }
                    property real buttonWidth
                    Binding on buttonWidth {
                        when: !rowPin.holding
                        value: controlRow.stateButtonWidth
                        restoreMode: Binding.RestoreNone
                    }
                    width: parent.width
                    height: oneRow ? Math.max(selectors.height, actions.height) : selectors.height + 8 + actions.height
                    Row {
                        id: selectors
                        objectName: "selectors"
                        y: controlRow.oneRow ? (controlRow.height - height) / 2 : 0
                        spacing: 10
                        enabled: !years.busy
                        opacity: years.busy ? 0.5 : 1
                        Text { anchors.verticalCenter: parent.verticalCenter; text: "SONGS"; color: Theme.textTertiary; font.pixelSize: 11; font.bold: true; font.letterSpacing: 0.6 }
                        PillSegments {
                            objectName: "scopePills"
                            items: years.scopes.map(s => ({ value: s, label: s }))
                            selection: years.scope
                            fillGradient: YearsGradient {}
                            selectedText: "white"
                            onSelected: (v) => years.scope = v
                        }
                        Text { anchors.verticalCenter: parent.verticalCenter; leftPadding: 10; text: "BATCH"; color: Theme.textTertiary; font.pixelSize: 11; font.bold: true; font.letterSpacing: 0.6 }
                        PillSegments {
                            objectName: "batchPills"
                            items: years.batches
                            selection: years.batch
                            fillGradient: YearsGradient {}
                            selectedText: "white"
                            onSelected: (v) => years.batch = v
                        }
                    }
                    Row {
                        id: actions
                        objectName: "yearActions"
                        anchors.right: parent.right
                        y: controlRow.oneRow ? (controlRow.height - height) / 2 : selectors.height + 8
                        spacing: 10
                        Text {
                            id: estimate
                            textFormat: Text.PlainText
                            objectName: "estimate"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: controlRow.estimateRoom
                            opacity: years.busy ? 0 : 1
                            width: controlRow.estimateWidth
                            text: years.estimate
                            color: Theme.textSecondary
                            font.pixelSize: 12
                            font.weight: Font.Medium
                        }
                        // The one button of the run's state, in a place of its own.
                        Item {
                            objectName: "yearActionPlace"
                            width: controlRow.buttonWidth
                            height: Math.max(pauseButton.implicitHeight, resumeButton.implicitHeight, lookUpButton.implicitHeight)
                            anchors.verticalCenter: parent.verticalCenter
                            GlassButton {
                                id: pauseButton
                                objectName: "pauseYears"
                                visible: years.fetcherState === "running"
                                width: parent.width
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Pause"
                                symbol: "pause.fill"
                                onClicked: years.pause()
                            }
                            ActionLabel {
                                id: resumeButton
                                objectName: "resumeYears"
                                visible: years.fetcherState === "paused"
                                width: parent.width
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Resume"
                                symbol: "play.fill"
                                onClicked: years.resume()
                            }
                            ActionLabel {
                                id: lookUpButton
                                objectName: "lookUpYears"
                                visible: !years.busy
                                width: parent.width
                                anchors.verticalCenter: parent.verticalCenter
                                text: years.lookUpTitle
                                symbol: "magnifyingglass"
                                help: years.lookUpHelp
                                enabled: years.batchCount > 0
                                onClicked: years.lookUp()
                            }
                        }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "statusLine"
                    width: parent.width
                    leftPadding: 4
                    text: years.statusLine
                    color: Theme.textTertiary
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        Row {
            id: session
            spacing: 6
            Text { anchors.verticalCenter: parent.verticalCenter; rightPadding: 4; text: "THIS SESSION"; color: Theme.textTertiary; font.pixelSize: 11; font.bold: true; font.letterSpacing: 0.6 }
            StatChip { objectName: "lookedUpChip"; text: years.lookedUpChip; color: Theme.textSecondary }
            StatChip { objectName: "savedChip"; text: years.savedChip; color: Theme.green }
            StatChip { objectName: "notSureChip"; text: years.notSureChip; color: Theme.orange }
            StatChip { objectName: "selectedChip"; visible: years.selectedChip !== ""; text: years.selectedChip; color: Theme.blue }
        }

        Item {
            width: parent.width
            height: body.height - controlsBox.height - session.height - 2 * body.spacing
            CareTable {
                id: table
                objectName: "yearsTable"
                anchors.fill: parent
                radius: 14
                color: Qt.rgba(29 / 255, 30 / 255, 33 / 255, 0.75)
                sheet: years
                columns: [
                    { title: "Title", sort: "", width: 0, role: "title", kind: "text", colour: Theme.text },
                    { title: "Artist", sort: "", width: 180, role: "artist", kind: "text", colour: Theme.textSecondary },
                    { title: "Year was", sort: "", width: 70, role: "yearWas", kind: "text", colour: Theme.textTertiary },
                    { title: "Original", sort: "", width: 70, role: "original", kind: "text", colour: window.cyan },
                    { title: "Status", sort: "", width: 140, role: "status", kind: "chip" }
                ]
            }
            Column {
                anchors.centerIn: parent
                visible: years.count === 0
                spacing: 8
                SymbolIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "calendar.badge.clock"; size: 30; color: window.cyan }
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Nothing looked up yet this session"; color: Theme.textSecondary; font.pixelSize: 15; font.weight: Font.DemiBold }
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Choose songs and a batch above, then Look Up."; color: Theme.textTertiary; font.pixelSize: 12 }
            }
        }
    }

    Item {
        id: footer
        objectName: "footer"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 64
        Rectangle { anchors.fill: parent; color: Qt.rgba(30 / 255, 31 / 255, 34 / 255, 0.92) }
        Item {
            objectName: "progressStrip"
            width: parent.width
            height: years.progressShown ? 2 : 1
            Rectangle { anchors.fill: parent; color: Theme.alpha("white", 0.06) }
            Rectangle {
                id: bar
                objectName: "progressBar"
                visible: years.progressShown
                height: parent.height
                width: parent.width * years.progress
                gradient: YearsGradient {}
                Behavior on width { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
            }
            Glow {
                anchors.fill: bar
                source: bar
                visible: bar.visible && GraphicsInfo.api !== GraphicsInfo.Software
                radius: 4
                samples: 9
                color: Qt.rgba(100 / 255, 210 / 255, 1, 0.6)
            }
        }
        Item {
            id: footerRow
            x: 24
            width: parent.width - 48
            height: parent.height
            // The room left of the buttons.
            readonly property real room: Math.max(120, width - footerButtons.width - 16)
            // What Save Selected could not do, until dismissed; the run's capsule meanwhile
            // waits behind it.
            StatusCapsule {
                objectName: "yearsSaveStatus"
                anchors.verticalCenter: parent.verticalCenter
                visible: years.status !== ""
                maximumWidth: footerRow.room
                status: ({ kind: years.statusKind, title: years.status })
                canDismiss: true
                onDismiss: years.dismissStatus()
            }
            StatusCapsule {
                objectName: "yearsCapsule"
                anchors.verticalCenter: parent.verticalCenter
                visible: years.status === "" && years.footerStatus.kind !== undefined
                maximumWidth: footerRow.room
                status: years.footerStatus
                HoverHandler { id: capsuleHover }
                HoverHelp { text: years.footerHelp; hovered: capsuleHover.hovered }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: years.status === "" && years.footerStatus.kind === undefined
                width: Math.min(implicitWidth, footerRow.room)
                text: "Looking up continues if you close this window (Ctrl+W)"
                color: Theme.textTertiary
                font.pixelSize: 11
                elide: Text.ElideRight
            }
            // While the pointer rests over the footer, Save Selected and Play keep their
            // widths: their titles count the songs, which a selection or a run changes, and
            // the buttons before them would move from under the pointer.
            HoverHandler { id: footerPointer }
            BarPin { id: footerPin; pointer: footerPointer }
            property real saveWidth
            Binding on saveWidth {
                when: !footerPin.holding
                value: saveButton.implicitWidth
                restoreMode: Binding.RestoreNone
            }
            property real playWidth
            Binding on playWidth {
                when: !footerPin.holding
                value: playButton.implicitWidth
                restoreMode: Binding.RestoreNone
            }
            Row {
                id: footerButtons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                GlassButton { objectName: "closeYears"; text: "Close"; help: "Close (Esc); looking up carries on"; dismissive: true; onClicked: window.close() }
                GlassButton {
                    id: saveButton
                    objectName: "saveSelected"
                    width: footerRow.saveWidth
                    onWidthChanged: clip = width < implicitWidth
                    onImplicitWidthChanged: clip = width < implicitWidth
                    text: years.saveTitle
                    help: "Save the selected unsure matches"
                    enabled: years.canSave
                    onClicked: years.saveSelected()
                }
                ActionLabel {
                    id: playButton
                    objectName: "playYears"
                    width: footerRow.playWidth
                    onWidthChanged: clip = width < implicitWidth
                    onImplicitWidthChanged: clip = width < implicitWidth
                    text: years.playTitle
                    symbol: "play.fill"
                    help: "Becomes Up Next in this order, after the current song (Ctrl+Return)"
                    enabled: years.canPlay
                    onClicked: years.play()
                }
            }
        }
    }

    ConfirmSheet {
        id: confirm
        objectName: "yearsConfirm"
        defaultButton: confirmLookUp
        visible: years.confirming
        padding: 20
        preferredContentWidth: 420
        onClosed: if (years.confirming) years.confirming = false
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
        background: Rectangle { radius: 12; color: Theme.panelRaised; border.color: Theme.controlBorder }
        contentItem: Column {
            spacing: 12
            Text { textFormat: Text.PlainText; width: parent.width; text: years.confirmTitle; color: Theme.text; font.pixelSize: 15; font.bold: true; wrapMode: Text.WordWrap }
            Text {
                width: parent.width
                text: "Sure matches are written to your library as they're found: the Year field when it's empty, otherwise [rel: 1983] in Comments (tags and your own text are kept). Unsure matches are only listed."
                color: Theme.textSecondary
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                GlassButton { objectName: "cancelLookUp"; text: "Cancel"; dismissive: true; onClicked: years.confirming = false }
                GlassButton { id: confirmLookUp; objectName: "confirmLookUp"; text: "Look Up and Save"; onClicked: years.confirmLookUp() }
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !years.confirming
        onActivated: {
            if (years.fetcherState === "paused")
                years.resume()
            else if (!years.busy)
                years.lookUp()
        }
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: years.play()
    }
    // Ctrl+W is the app's (MenuShortcuts).
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: !years.confirming
        onActivated: window.close()
    }

    WindowEdges { window: window }
    AppWindowKit {}
}
