import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavorin.Ui

// The "Genre & Vibe" pane of Settings: the genre or the vibe page of the naming guide,
// chosen at the top, and the way to the name editor. Its one input is the app model.
Item {
    id: pane
    property QtObject model

    GuidePaneModel { id: guide }
    readonly property alias guide: guide
    property bool editingNames: false

    Rectangle { anchors.fill: parent; color: Theme.background }

    // The page again from its top with every row closed (the window showing it reopened).
    function startOver() {
        pageLoader.active = false
        pageLoader.active = true
    }

    RowLayout {
        id: topBar
        x: 24
        width: parent.width - 48
        height: 30 + 24
        spacing: 10
        PillSegments {
            objectName: "guidePages"
            items: guide.pages
            selection: guide.shown
            onSelected: (value) => guide.shown = value
        }
        Item { Layout.fillWidth: true }
        GlassButton {
            objectName: "editNames"
            // As high as every settings button.
            implicitHeight: 30
            text: "Edit Genres, Vibes & Origins\u2026"
            symbol: "slider.horizontal.3"
            onClicked: pane.editingNames = true
        }
    }
    Rectangle { id: divider; anchors.top: topBar.bottom; width: parent.width; height: 1; color: Theme.panelBorder }

    Loader {
        id: pageLoader
        objectName: "guidePage"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        // A new scroll view for each page, so it starts at its top with the rows closed.
        property string shownPage: guide.shown
        onShownPageChanged: { active = false; active = true }
        // Only the rows on screen are made (those just below it in the background), so
        // the page shows at once however long it is.
        sourceComponent: ListView {
            id: list
            objectName: "guideScroll"
            readonly property real pageWidth: width - 56
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            cacheBuffer: 800
            ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AlwaysOn }
            model: guide.rows
            // Of the page's blocks only the taxonomy has rows that take Tab: Tab walks into
            // the list's rows wherever it is, made or not yet.
            readonly property bool tabStopsInSomeRows: guide.rows.some(b => b.kind === "taxonomy")
            activeFocusOnTab: tabStopsInSomeRows
            header: Item {
                width: list.width
                height: hero.height + 24
                Item {
                    id: hero
                    objectName: "guideHero"
                    x: 28
                    y: 24
                    width: list.pageWidth
                    height: heroColumn.implicitHeight + 44
                    // The colour fades to the card colour from the top-leading to the
                    // bottom-trailing corner.
                    Canvas {
                        id: heroFill
                        anchors.fill: parent
                        readonly property color tint: guide.hero.color
                        onTintChanged: requestPaint()
                        onWidthChanged: requestPaint()
                        onHeightChanged: requestPaint()
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            const g = ctx.createLinearGradient(0, 0, width, height)
                            g.addColorStop(0, Theme.alpha(tint, 0.22))
                            g.addColorStop(1, Theme.panel)
                            ctx.fillStyle = Theme.panel
                            ctx.beginPath()
                            ctx.roundedRect(0, 0, width, height, 16, 16)
                            ctx.fill()
                            ctx.fillStyle = g
                            ctx.fill()
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 16
                        color: "transparent"
                        border.color: Theme.alpha(guide.hero.color, 0.3)
                    }
                    Column {
                        id: heroColumn
                        x: 22; y: 22
                        width: parent.width - 44
                        spacing: 14
                        Row {
                            spacing: 14
                            HelpIconTile { objectName: "heroIcon"; icon: guide.hero.icon; tint: guide.hero.color; size: 48 }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3
                                Text { objectName: "guideTitle"; text: guide.hero.title; textFormat: Text.PlainText; color: Theme.text; font.pixelSize: 26; font.bold: true }
                                Text { text: guide.hero.subtitle; textFormat: Text.PlainText; color: Theme.textSecondary; font.pixelSize: 13 }
                            }
                        }
                        Text {
                            width: parent.width
                            text: guide.hero.lead
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.alpha(Theme.text, 0.88)
                            font.pixelSize: 14
                            lineHeightMode: Text.FixedHeight
                            lineHeight: Math.ceil(fontInfo.pixelSize * 1.2) + 3
                        }
                    }
                }
            }
            footer: Item { width: list.width; height: 24 }
            // A section's heading 30 below what is above it, its blocks 12 below theirs.
            delegate: Item {
                id: row
                required property var modelData
                readonly property real gap: modelData.kind === "heading" ? 30 : 12
                width: list.width
                height: gap + block.implicitHeight
                GuideBlock {
                    id: block
                    x: 28
                    y: row.gap
                    width: list.pageWidth
                    block: row.modelData
                }
            }
        }
    }

    EditNamesSheet {
        objectName: "guideNameEditor"
        appModel: pane.model
        open: pane.editingNames
        onOpenChanged: if (open) guide.nameEditorOpened()
        onDismissed: pane.editingNames = false
    }
}
