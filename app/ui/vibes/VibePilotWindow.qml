import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tavorin.Ui

// The window "Test Vibe Lookup", under the desktop's own title bar: the options, the
// results table and the spend bar, the per-vibe breakdown, every test song with each
// model's answer, and the footer. Closing the window does not stop a run.
Window {
    id: window
    required property QtObject appModel

    objectName: "vibePilot"
    width: 1100
    height: 800
    minimumWidth: 900
    minimumHeight: 600
    title: "Test Vibe Lookup"
    color: Theme.background

    readonly property alias view: pilot

    VibePilotView { id: pilot; appModel: window.appModel }
    // What Return does, and where the focus goes when the control that had it goes away.
    readonly property Item defaultButton: runTest
    WindowFrameSaver { id: frameSaver; window: window; name: "vibePilot" }

    onVisibleChanged: if (visible) pilot.appeared()

    component Card: Rectangle {
        radius: 12
        color: Theme.panel
    }
    component Cell: Text {
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.text
    }
    component Legend: Cell {
        text: "✓ both · + Claude only · − yours only"
        font.pixelSize: 10
        color: Theme.textTertiary
    }
    // A short window shows the breakdown's legend beside its heading, not under its
    // chips, so that the song list keeps two rows at the smallest size.
    readonly property bool compact: height < 680

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: window.compact ? 10 : 14

        Item {
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight
            RowLayout {
                id: headerRow
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 12
                Rectangle {
                    width: 40
                    height: 40
                    radius: 10
                    gradient: VibeGradient {}
                    SymbolIcon { anchors.centerIn: parent; name: "wand.and.sparkles"; size: 20; color: "white" }
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    RowLayout {
                        Text { text: "Test Vibe Lookup"; color: Theme.text; font.pixelSize: 17; font.bold: true }
                        Item { Layout.fillWidth: true }
                        HelpLinkButton { appModel: window.appModel; topic: "vibes" }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Claude looks up songs you already tagged (without seeing your tags) and some recent releases. The test shows how often it agrees with you, how often it admits not knowing a song, and what it costs. It decides the default model. Nothing is saved to your library."
                        color: Theme.textSecondary
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        // Three panels side by side; where the window is too narrow for the results table
        // beside the spend panel, the spend panel goes under the results.
        RowLayout {
            id: panels
            Layout.fillWidth: true
            spacing: 14
            // Measured on the window, not on this row: the row cannot shrink below what
            // three columns need, so its own width would keep them for ever.
            readonly property bool threeColumns: window.width - 40 - 330 - 220 - 2 * spacing >= table.implicitWidth + 28
            Card {
                objectName: "pilotOptions"
                Layout.preferredWidth: 330
                Layout.maximumWidth: 330
                Layout.alignment: Qt.AlignTop
                implicitHeight: options.implicitHeight + 28
                enabled: !pilot.running
                // Disabled while a test runs, and seen to be.
                opacity: enabled ? 1 : 0.5
                ColumnLayout {
                    id: options
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 8
                    Cell { Layout.fillWidth: true; Layout.maximumWidth: options.width; text: pilot.taggedLine; wrapMode: Text.Wrap }
                    Cell { Layout.fillWidth: true; Layout.maximumWidth: options.width; text: pilot.recentLine; wrapMode: Text.Wrap }
                    ThemedCheckBox { objectName: "useHaiku"; text: "Haiku 5.5"; checked: pilot.useHaiku; onToggled: pilot.useHaiku = checked }
                    ThemedCheckBox { objectName: "useSonnet"; text: "Sonnet 5.5"; checked: pilot.useSonnet; onToggled: pilot.useSonnet = checked }
                    RowLayout {
                        spacing: 8
                        Cell { text: "Effort" }
                        PillSegments {
                            small: true
                            items: [{ value: "low", label: "Low" }, { value: "medium", label: "Medium" }]
                            selection: pilot.effort
                            onSelected: (value) => pilot.effort = value
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        ThemedCheckBox {
                            objectName: "pilotSearch"
                            Layout.alignment: Qt.AlignTop
                            checked: pilot.search
                            onToggled: pilot.search = checked
                        }
                        Cell {
                            Layout.fillWidth: true
                            Layout.maximumWidth: options.width - 30
                            text: "Search the web for songs Claude doesn't know (~1¢ per search)"
                            wrapMode: Text.Wrap
                            TapHandler { onTapped: pilot.search = !pilot.search }
                        }
                    }
                    Cell { objectName: "pilotEstimate"; text: pilot.estimateText; color: Theme.textSecondary }
                    Cell { visible: pilot.noKey; text: "No Claude key: add one in Settings › Accounts."; color: Theme.orange }
                }
            }
            GridLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                columns: panels.threeColumns ? 2 : 1
                columnSpacing: 14
                rowSpacing: 14
                Card {
                    objectName: "pilotResults"
                    Layout.fillWidth: true
                    Layout.minimumWidth: table.implicitWidth + 28
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: table.implicitHeight + 28
                    GridLayout {
                        id: table
                        x: 14
                        y: 14
                        width: parent.width - 28
                        columns: 8
                        columnSpacing: 10
                        rowSpacing: 6
                        // Headings broken over lines by hand, so that each column is as
                        // wide as its widest word or value and the table fits beside the
                        // options at the window's smallest width.
                        Repeater {
                            model: [["Model"], ["Knows", "song"], ["Artist", "only"], ["Don't", "know"],
                                    ["Recent", "\"known\""], ["High:", "agree /", "found"],
                                    ["≥ Medium:", "agree /", "found"], ["Cost"]]
                            Cell {
                                required property var modelData
                                Layout.alignment: Qt.AlignBottom
                                text: modelData.join("\n")
                                font.bold: true
                                font.pixelSize: 11
                                color: Theme.textSecondary
                            }
                        }
                        Repeater {
                            model: pilot.tableRows
                            Repeater {
                                id: rowCells
                                required property var modelData
                                model: rowCells.modelData.cells
                                Cell { required property string modelData; required property int index; text: modelData; font.weight: index === 0 ? Font.Medium : Font.Normal }
                            }
                        }
                        // The lines across the table take its width and give it none.
                        Cell {
                            visible: pilot.tableRows.length === 0
                            Layout.columnSpan: 8
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            text: "Results appear here as the test runs."
                            color: Theme.textTertiary
                            wrapMode: Text.Wrap
                        }
                        Cell {
                            Layout.columnSpan: 8
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            text: "Agree = share of Claude's vibes you also had. Found = share of your vibes Claude named. Only songs Claude knows count."
                            color: Theme.textTertiary
                            font.pixelSize: 11
                            wrapMode: Text.Wrap
                        }
                    }
                }
                Card {
                    objectName: "pilotSpend"
                    Layout.preferredWidth: panels.threeColumns ? 220 : -1
                    Layout.fillWidth: !panels.threeColumns
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: spendBar.implicitHeight + 28
                    SpendBar {
                        id: spendBar
                        x: 14
                        y: 14
                        width: parent.width - 28
                        lineWidth: width
                        appModel: window.appModel
                        showSettingsLink: true
                        stackLinks: panels.threeColumns
                        // Wide under the results, the links go beside the lines: the card
                        // stays low, so a short window keeps its song list and footer.
                        linksBeside: !panels.threeColumns
                    }
                }
            }
        }

        ColumnLayout {
            visible: pilot.showsBreakdown
            Layout.fillWidth: true
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Cell { text: "Per vibe (≥ Medium)"; font.bold: true; font.pixelSize: 11; color: Theme.textSecondary }
                PillSegments {
                    small: true
                    items: [{ value: "haiku", label: "Haiku 5.5" }, { value: "sonnet", label: "Sonnet 5.5" }]
                    selection: pilot.detailModel
                    onSelected: (value) => pilot.detailModel = value
                }
                Item { Layout.fillWidth: true; visible: legendBeside.visible }
                Legend { id: legendBeside; visible: window.compact }
            }
            ThemedScrollView {
                Layout.fillWidth: true
                implicitHeight: chipRow.implicitHeight + 12
                id: chipScroll
                Row {
                    id: chipRow
                    spacing: 6
                    Repeater {
                        model: pilot.chips
                        Rectangle {
                            id: chip
                            required property var modelData
                            width: chipColumn.implicitWidth + 16
                            height: chipColumn.implicitHeight + 8
                            radius: 6
                            color: Theme.control
                            Column {
                                id: chipColumn
                                anchors.centerIn: parent
                                spacing: 2
                                Cell { anchors.horizontalCenter: parent.horizontalCenter; text: chip.modelData.name; font.bold: true; font.pixelSize: 11 }
                                Cell { anchors.horizontalCenter: parent.horizontalCenter; text: chip.modelData.counts; font.pixelSize: 10; color: Theme.textSecondary }
                            }
                        }
                    }
                }
            }
            Legend { visible: !window.compact }
        }

        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Two rows stay in view at the smallest size.
            Layout.minimumHeight: 90
            clip: true
            ListView {
                id: songs
                objectName: "pilotSongs"
                anchors.fill: parent
                model: pilot.songRows
                cacheBuffer: 0 // a new list of songs never finds a row half made
                ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AsNeeded }
                delegate: Item {
                    id: songRow
                    required property string key
                    required property string title
                    required property string artist
                    required property string vibes
                    required property string vibesTone
                    required property var cells
                    objectName: "song:" + key
                    width: songs.width
                    height: Math.max(answers.implicitHeight, 34) + 11
                    Row {
                        x: 8
                        y: 5
                        spacing: 10
                        Column {
                            width: 230
                            spacing: 1
                            Cell { width: parent.width; text: songRow.title; elide: Text.ElideRight }
                            Cell { width: parent.width; text: songRow.artist; font.pixelSize: 11; color: Theme.textSecondary; elide: Text.ElideRight }
                        }
                        Cell {
                            width: 190
                            text: songRow.vibes
                            font.pixelSize: 11
                            color: songRow.vibesTone === "tertiary" ? Theme.textTertiary : Theme.text
                            wrapMode: Text.Wrap
                        }
                        Row {
                            id: answers
                            spacing: 10
                            Repeater {
                                model: songRow.cells
                                Flow {
                                    id: answerCell
                                    required property var modelData
                                    width: (songs.width - 470) / 2 - 10
                                    HoverHandler { id: cellHover }
                                    HoverHelp { text: answerCell.modelData.help; hovered: cellHover.hovered }
                                    Cell {
                                        visible: answerCell.modelData.pieces === undefined
                                        width: parent.width
                                        text: answerCell.modelData.text ?? ""
                                        font.pixelSize: 11
                                        wrapMode: Text.Wrap
                                        color: answerCell.modelData.tone === "red" ? Theme.red
                                               : answerCell.modelData.tone === "tertiary" ? Theme.textTertiary : Theme.text
                                    }
                                    Repeater {
                                        model: answerCell.modelData.pieces ?? []
                                        Cell {
                                            required property var modelData
                                            text: modelData.text
                                            font.pixelSize: 11
                                            color: modelData.tone === "green" ? Theme.green
                                                   : modelData.tone === "amber" ? Theme.orange : Theme.text
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.panelBorder }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            ThemedBusyIndicator { objectName: "pilotBusy"; visible: pilot.running; running: visible }
            Cell {
                objectName: "pilotStatus"
                Layout.fillWidth: true
                text: pilot.status.text
                font.pixelSize: 11
                elide: Text.ElideRight
                color: pilot.status.kind === "done" ? Theme.green : pilot.status.kind === "stopped" ? Theme.orange
                       : pilot.status.kind === "running" ? Theme.text : Theme.textTertiary
            }
            GlassButton { objectName: "pilotCancel"; visible: pilot.running; text: "Cancel"; onClicked: pilot.cancel() }
            VibeActionButton {
                id: runTest
                objectName: "runTest"
                text: "Run Test"
                symbol: "wand.and.sparkles"
                enabled: pilot.canRun
                onClicked: pilot.confirming = true
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: pilot.canRun && !pilot.confirming
        onActivated: pilot.confirming = true
    }
    // Ctrl+W is the app's (MenuShortcuts).

    VibeConfirmation {
        objectName: "pilotConfirmation"
        shown: pilot.confirming
        title: "Run the vibe test?"
        message: pilot.confirmMessage
        confirmTitle: "Run Test"
        onConfirmed: pilot.start()
        onDismissed: pilot.confirming = false
    }
    AppWindowKit {}
}
