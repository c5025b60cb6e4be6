import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavorin.Ui

// The window's top strip in place of a title bar: window buttons, the column toggle and
// wordmark, the start pill, search, Reshuffle, the transport bar, the count of matching
// songs with the batch buttons, Settings, Help and the menus. Its empty background drags
// the window; a double click does what the title bar's would.
Item {
    id: header
    required property QtObject appModel
    required property Window window
    required property MainViewState mainState
    required property MenuCommands commands
    readonly property alias searchButton: searchButton
    readonly property alias startPill: startPill
    readonly property alias transport: transport
    signal searchClicked()
    signal titleBarDoubleClicked()

    objectName: "header"
    implicitHeight: 52
    clip: true

    // While the pointer rests over the header, its controls keep their places: the count
    // and the batch buttons keep their room (the transport's end, the volume button, would
    // follow a count of another width), and the dashboard button its own.
    HoverHandler { id: headerPointer }
    BarPin { id: pin; pointer: headerPointer }

    // Behind the items: dragging moves the window (past a small threshold, so a double
    // click still arrives), a double click fills the screen or as the setting says.
    TitleBarArea {
        id: dragArea
        anchors.fill: parent
        window: header.window
        onTitleBarDoubleClicked: header.titleBarDoubleClicked()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 14

        // The leading group: as wide as the left column below it while that is unfolded.
        RowLayout {
            id: leading
            objectName: "headerLeading"
            layer.enabled: Motion.keepsStillPanels
            spacing: header.mainState.leftCollapsed ? 14 : 0
            Layout.preferredWidth: header.mainState.leftCollapsed ? implicitWidth : 310 - 1
            Layout.minimumWidth: Layout.preferredWidth
            Layout.maximumWidth: Layout.preferredWidth
            TrafficLights { window: header.window }
            Item { implicitWidth: header.mainState.leftCollapsed ? 6 : 20 }
            Row {
                spacing: 10
                ColumnToggle {
                    id: columnToggle
                    objectName: "columnToggle"
                    after: startPill
                    anchors.verticalCenter: parent.verticalCenter
                    help: header.mainState.columnToggleTip
                    onClicked: header.mainState.setColumnCollapsed(!header.mainState.leftCollapsed)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Tavorin"
                    color: Theme.text
                    font.pixelSize: 20
                    font.bold: true
                    font.letterSpacing: -0.3
                }
            }
            Item {
                visible: !header.mainState.leftCollapsed
                Layout.fillWidth: true
                Layout.minimumWidth: 12
            }
            StartPill {
                id: startPill
                appModel: header.appModel
                tabNext: columnToggle
                Layout.rightMargin: header.mainState.leftCollapsed ? 0 : 10
            }
        }

        HeaderIcon {
            id: searchButton
            objectName: "searchButton"
            // Back to the column toggle, which follows the start pill in the Tab chain.
            KeyNavigation.backtab: columnToggle
            symbol: "magnifyingglass"
            help: "Search your library (Ctrl+F)"
            onClicked: header.searchClicked()
        }
        HeaderIcon {
            id: reshuffle
            objectName: "reshuffle"
            symbol: "shuffle"
            colour: header.mainState.reshuffleEnabled ? Theme.text : Theme.textTertiary
            enabled: header.mainState.reshuffleEnabled
            help: "Reshuffle: a new shuffled Up Next (after this song)"
            onClicked: header.mainState.reshuffle()
        }
        TransportBar {
            id: transport
            appModel: header.appModel
            Layout.fillWidth: true
            Layout.minimumWidth: 260
            Layout.preferredHeight: 40
            Layout.leftMargin: 10
            Layout.rightMargin: 10
        }

        // The count and the batch buttons take their width first; narrower windows drop
        // the caption, then the buttons. Their room is what the row leaves once every other
        // item has its width and the transport bar its minimum, so the row never runs past
        // the window's edge and the icons after the transport bar keep their places.
        Item {
            id: fitting
            objectName: "headerMatches"
            layer.enabled: Motion.keepsStillPanels
            implicitWidth: heldWidth
            implicitHeight: fittingRow.implicitHeight
            property real heldWidth
            Binding on heldWidth {
                when: !pin.holding
                value: fittingRow.implicitWidth
                restoreMode: Binding.RestoreNone
            }
            readonly property real others: leading.Layout.preferredWidth + searchButton.width + reshuffle.width
                                           + transport.Layout.minimumWidth + transport.Layout.leftMargin
                                           + transport.Layout.rightMargin + trailing.width + row.spacing * 5
            readonly property real room: row.width - others
            readonly property int arrangement: room >= count.implicitWidth + caption.implicitWidth + 6 + 14 + batch.implicitWidth ? 0
                                               : room >= count.implicitWidth + 14 + batch.implicitWidth ? 1 : 2
            Row {
            id: fittingRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            Row {
                id: matchHeader
                objectName: "matchHeader"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                HoverHandler { id: matchHover }
                HoverHelp { text: header.mainState.headerTip; hovered: matchHover.hovered }
                Text {
                    id: count
                    textFormat: Text.PlainText
                    objectName: "matchCount"
                    text: header.mainState.headerCountText
                    color: Theme.text
                    font.pixelSize: 20
                    font.bold: true
                }
                Text {
                    id: caption
                    textFormat: Text.PlainText
                    objectName: "matchCaption"
                    visible: fitting.arrangement === 0
                    anchors.baseline: count.baseline
                    text: header.mainState.headerCaption
                    color: header.mainState.captionIsGuru ? Theme.purple : Theme.textSecondary
                    font.pixelSize: 13
                }
            }
            Row {
                id: batch
                objectName: "batchButtons"
                visible: fitting.arrangement < 2
                spacing: 14
                anchors.verticalCenter: parent.verticalCenter
                enabled: header.mainState.batchEnabled
                HeaderIcon {
                    objectName: "guruDiscoverButton"
                    symbol: "sparkles"
                    enabled: Scenes.has("guruDiscover")
                    help: "Guru Discover\u2026 (Ctrl+G): songs like the selected or playing song, in Apple Music and your library"
                    onClicked: header.mainState.openGuruDiscover()
                }
                HeaderIcon {
                    symbol: "person.3"
                    enabled: Scenes.has("crowd")
                    help: "Fetch Crowd Rating & Tags\u2026 (Ctrl+Shift+F): crowd ratings and Last.fm tags for a batch of songs"
                    onClicked: Scenes.open("crowd")
                }
                HeaderIcon {
                    symbol: "wand.and.sparkles"
                    enabled: Scenes.has("vibes")
                    help: "Look Up Vibes\u2026 (Ctrl+Shift+V): vibe suggestions from Claude for a batch of songs"
                    onClicked: Scenes.open("vibes")
                }
            }
            }
        }

        // Settings, the dashboard, Help and the menus, at the trailing edge.
        Row {
            id: trailing
            objectName: "headerTrailing"
            layer.enabled: Motion.keepsStillPanels
            spacing: 14
            HeaderIcon {
                objectName: "settingsButton"
                symbol: "gearshape"
                enabled: Scenes.has("settings")
                help: "Settings (Ctrl+,)"
                onClicked: Scenes.open("settings")
            }
            HeaderIcon {
                objectName: "dashboardButton"
                property bool room
                Binding on room {
                    when: !pin.holding
                    value: header.mainState.dashboardShown
                    restoreMode: Binding.RestoreNone
                }
                visible: room
                // Gone while the header held its room: hidden, and no button.
                opacity: !header.mainState.dashboardShown ? 0 : enabled ? (pressed ? 0.7 : 1) : 0.35
                symbol: "square.grid.2x2.fill"
                symbolSize: 17
                enabled: Scenes.has("help") && header.mainState.dashboardShown
                help: "Tavorin Feature Dashboard: every feature and how often you use it"
                onClicked: header.commands.trigger("dashboard")
            }
            HeaderIcon {
                objectName: "helpButton"
                symbol: "questionmark.circle"
                enabled: Scenes.has("help")
                help: "How Tavorin works (F1 or Ctrl+?)"
                onClicked: Scenes.open("help")
            }
            AppMenuButton { commands: header.commands }
        }
    }
}
