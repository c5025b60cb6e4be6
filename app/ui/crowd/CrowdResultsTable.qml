import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The results: the scope pills, the counts and the calibration summary over the table of
// fetched songs, sortable by any column, with multiple selection and a context menu.
Item {
    id: results
    required property CrowdFetchResults view

    readonly property var columns: [
        { column: "title", title: "Title" },
        { column: "artist", title: "Artist" },
        { column: "mine", title: "Mine" },
        { column: "crowd", title: "Crowd" },
        { column: "vibes", title: "Sourced vibes" },
        { column: "fit", title: "Apple \u2192 closest of yours" },
        { column: "genre", title: "Your genre" },
        { column: "listeners", title: "Listeners" }
    ]
    readonly property var widths: view.tableColumnWidths(table.width - 24)

    // The summary row.
    Item {
        id: summary
        width: parent.width
        height: Math.max(scopePills.implicitHeight, calibration.implicitHeight)

        Row {
            spacing: 10
            anchors.verticalCenter: parent.verticalCenter
            PillSegments {
                id: scopePills
                objectName: "resultScopePills"
                items: results.view.scopeItems
                selection: results.view.scope
                small: true
                fillGradient: AccentGradient {}
                selectedText: "white"
                anchors.verticalCenter: parent.verticalCenter
                onSelected: (value) => results.view.scope = value
            }
            StatChip {
                objectName: "countChip"
                text: results.view.countText
                color: Theme.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            StatChip {
                objectName: "selectedChip"
                visible: results.view.selectionCount > 0
                text: results.view.selectedText
                color: Theme.blue
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Row {
            id: calibration
            objectName: "calibrationSummary"
            visible: results.view.showsCalibration
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            HoverHandler { id: calibrationHover }
            HoverHelp { text: results.view.calibrationHelp; hovered: calibrationHover.hovered }
            Text {
                text: "Crowd vs your ratings"
                color: Theme.textTertiary
                font.pixelSize: 11
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
            StatChip { text: results.view.exactText; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
            StatChip { text: results.view.withinOneText; color: Theme.orange; anchors.verticalCenter: parent.verticalCenter }
            StatChip { text: results.view.samplesText; color: Theme.textTertiary; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    // The table on its rounded card.
    Rectangle {
        id: table
        objectName: "resultsTable"
        anchors.top: summary.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        width: parent.width
        radius: 14
        color: Theme.alpha(Theme.panel, 0.75)
        clip: true

        Row {
            id: headerRow
            x: 12
            height: 30
            Repeater {
                model: results.columns
                delegate: AbstractButton {
                    id: headerButton
                    required property var modelData
                    required property int index
                    readonly property bool sorted: results.view.sortColumn === modelData.column
                    objectName: "header:" + modelData.column
                    width: results.widths[index] ?? 0
                    height: headerRow.height
                    hoverEnabled: true
                    onClicked: results.view.sortBy(modelData.column)
                    background: Rectangle { color: headerButton.hovered ? Theme.alpha("white", 0.04) : "transparent" }
                    contentItem: Row {
                        spacing: 4
                        layoutDirection: headerButton.modelData.column === "listeners" ? Qt.RightToLeft : Qt.LeftToRight
                        leftPadding: 6
                        rightPadding: 6
                        Text {
                            textFormat: Text.PlainText
                            text: headerButton.modelData.title
                            color: headerButton.sorted ? Theme.text : Theme.textSecondary
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, headerButton.width - (headerButton.sorted ? 26 : 12))
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: headerButton.sorted
                            text: results.view.sortAscending ? "\u25B2" : "\u25BC"
                            color: Theme.textSecondary
                            font.pixelSize: 8
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
        Rectangle {
            anchors.top: headerRow.bottom
            width: parent.width
            height: 1
            color: Theme.panelBorder
        }

        ListView {
            id: list
            objectName: "resultsList"
            cacheBuffer: 0 // rows made as they come into view: a new batch never finds one half made
            anchors.top: headerRow.bottom
            anchors.topMargin: 1
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            model: results.view.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AsNeeded }

            // Empty table space: a right click offers the play item alone.
            MouseArea {
                z: -1
                width: list.width
                height: Math.max(list.height, list.contentHeight)
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (mouse) => {
                    if (mouse.button === Qt.RightButton)
                        menu.openFor("", mouse)
                    else
                        results.view.clearSelection()
                }
            }

            delegate: Rectangle {
                id: row
                required property int index
                required property string key
                required property string title
                required property string artist
                required property int mine
                required property bool hasCrowd
                required property int crowdStars
                required property string crowdName
                required property string crowdScore
                required property var vibeNames
                required property string vibes
                required property bool hasApple
                required property string appleGenre
                required property string fitGenre
                required property bool fitDiffers
                required property string genreHelp
                required property string genre
                required property string listeners
                required property string listenersHelp
                required property bool selected

                objectName: "resultRow:" + key
                width: list.width
                height: 30
                color: selected ? Theme.alpha(Theme.blue, 0.32) : index % 2 ? Theme.alpha("white", 0.025) : "transparent"

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: (mouse) => {
                        if (mouse.button === Qt.RightButton)
                            menu.openFor(row.key, mouse)
                        else
                            results.view.clickRow(row.key, (mouse.modifiers & Qt.ControlModifier) !== 0,
                                                  (mouse.modifiers & Qt.ShiftModifier) !== 0)
                    }
                }

                Row {
                    x: 12
                    height: parent.height

                    Cell {
                        index: 0
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: row.title
                            color: Theme.text
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Cell {
                        index: 1
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: row.artist
                            color: Theme.textSecondary
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Cell {
                        index: 2
                        Dash { visible: row.mine < 1 }
                        StarStrip { visible: row.mine >= 1; stars: row.mine; anchors.verticalCenter: parent.verticalCenter }
                    }
                    Cell {
                        index: 3
                        Dash { visible: !row.hasCrowd }
                        Row {
                            visible: row.hasCrowd
                            spacing: 6
                            anchors.verticalCenter: parent.verticalCenter
                            StarStrip { stars: row.crowdStars; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                textFormat: Text.PlainText
                                text: row.crowdName
                                color: Theme.textSecondary
                                font.pixelSize: 11
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: row.crowdScore
                                color: Theme.textTertiary
                                font.pixelSize: 11
                                font.family: "monospace"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    Cell {
                        index: 4
                        help: row.vibes
                        // Whole chips only: one that would be cut at the column's edge is left out.
                        Item {
                            id: chips
                            width: parent.width
                            height: parent.height
                            Repeater {
                                id: chipRepeater
                                model: row.vibeNames
                                delegate: Rectangle {
                                    required property string modelData
                                    required property int index
                                    readonly property Item before: index > 0 ? chipRepeater.itemAt(index - 1) : null
                                    x: before ? before.x + before.width + 4 : 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: x + width <= chips.width
                                    width: chipText.implicitWidth + 14
                                    height: chipText.implicitHeight + 2
                                    radius: height / 2
                                    color: Theme.alpha(Theme.orange, 0.14)
                                    Text {
                                        id: chipText
                                        textFormat: Text.PlainText
                                        anchors.centerIn: parent
                                        text: parent.modelData
                                        color: Theme.orange
                                        font.pixelSize: 11
                                        font.weight: Font.DemiBold
                                    }
                                }
                            }
                        }
                    }
                    Cell {
                        index: 5
                        help: row.hasApple ? row.genreHelp : ""
                        Dash { visible: !row.hasApple }
                        Row {
                            visible: row.hasApple
                            spacing: 5
                            anchors.verticalCenter: parent.verticalCenter
                            readonly property color tone: row.fitDiffers ? Theme.orange : Theme.textTertiary
                            Text {
                                textFormat: Text.PlainText
                                text: row.appleGenre
                                color: parent.tone
                                font.pixelSize: 12
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            SymbolIcon {
                                name: "arrow.right"
                                size: 9
                                font.bold: true
                                color: parent.tone
                                opacity: 0.7
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: row.fitGenre
                                color: parent.tone
                                font.pixelSize: 12
                                font.weight: row.fitDiffers ? Font.DemiBold : Font.Normal
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    Cell {
                        index: 6
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: row.genre
                            color: Theme.textSecondary
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Cell {
                        index: 7
                        help: row.listenersHelp
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            horizontalAlignment: Text.AlignRight
                            text: row.listeners
                            color: Theme.textTertiary
                            font.pixelSize: 11
                            font.family: "monospace"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }

        Text {
            anchors.centerIn: list
            visible: list.count === 0
            text: "No fetched songs here yet"
            color: Theme.textTertiary
            font.pixelSize: 13
        }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 1
            border.color: Theme.panelBorder
        }
    }

    component Cell: Item {
        property int index
        property string help: ""
        width: results.widths[index] ?? 0
        height: 30
        clip: true
        default property alias cellContent: inner.data
        Item {
            id: inner
            x: 6
            width: parent.width - 12
            height: parent.height
        }
        HoverHandler { id: cellHover }
        HoverHelp { text: parent.help; hovered: cellHover.hovered }
    }
    component Dash: Text {
        text: "\u2013"
        color: Theme.textTertiary
        font.pixelSize: 12
        anchors.verticalCenter: parent.verticalCenter
    }

    ThemedMenu {
        id: menu
        objectName: "resultsMenu"
        implicitWidth: 250
        property var ids: []
        property var items: []
        function openFor(id, mouse) {
            ids = results.view.menuIDs(id)
            items = results.view.menuItems(ids)
            popup()
        }
        function has(action) { return items.some(i => i.action === action) }
        function titleOf(action) { const i = items.find(i => i.action === action); return i ? i.title : "" }

        ThemedMenuItem {
            objectName: "menu:adoptGenre"
            visible: menu.has("adoptGenre"); height: visible ? implicitHeight : 0
            text: menu.titleOf("adoptGenre")
            onTriggered: results.view.runMenu("adoptGenre", menu.ids)
        }
        ThemedMenuItem {
            objectName: "menu:openInMusic"
            visible: menu.has("openInMusic"); height: visible ? implicitHeight : 0
            text: "Open in Apple Music"
            onTriggered: results.view.runMenu("openInMusic", menu.ids)
        }
        ThemedMenuItem {
            objectName: "menu:openOnLastFm"
            visible: menu.has("openOnLastFm"); height: visible ? implicitHeight : 0
            text: "Open on Last.fm"
            onTriggered: results.view.runMenu("openOnLastFm", menu.ids)
        }
        ThemedMenuItem {
            objectName: "menu:playReviewList"
            text: "Play Selected as Review List"
            onTriggered: results.view.runMenu("playReviewList", menu.ids)
        }
    }
}
