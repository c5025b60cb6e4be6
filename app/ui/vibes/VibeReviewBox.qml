import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The review: the header line (which songs, how many ticked, the hint or the run's
// counts) and the results box with one row per listed library song.
ColumnLayout {
    id: box
    required property VibeReviewList review
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        PillSegments {
            objectName: "showSegments"
            items: box.review.segments
            selection: box.review.show
            small: true
            fillGradient: VibeGradient {}
            selectedText: "white"
            onSelected: (value) => box.review.show = value
        }
        StatChip {
            objectName: "selectedChip"
            visible: box.review.selectedChip !== ""
            text: box.review.selectedChip
            color: box.review.selectedChipActive ? Theme.blue : Theme.textSecondary
            HoverHandler { id: chipHover }
            HoverHelp {
                text: "Tip: ✕ the vibes you don't want first, then Accept Selected adds the rest. Ctrl+Z undoes each song."
                hovered: chipHover.hovered
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 10 }
        Text {
            objectName: "reviewHint"
            visible: box.review.showsHint
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: "Click a pill to add it, ✕ to reject · hover for Claude's reason · ●● high ●○ medium"
            color: Theme.textTertiary
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            visible: !box.review.showsHint
            spacing: 6
            Repeater {
                model: box.review.runChips
                StatChip {
                    required property var modelData
                    objectName: "runChip"
                    text: modelData.text
                    color: modelData.tone === "green" ? Theme.green : modelData.tone === "blue" ? Theme.blue
                           : modelData.tone === "purple" ? Theme.purple : Theme.textTertiary
                }
            }
        }
    }

    Rectangle {
        id: panel
        // The panel's colour on the window, made opaque: the rows are painted in it.
        readonly property color listColor: Qt.tint(Theme.background, Theme.alpha(Theme.panel, 0.75))
        Layout.fillWidth: true
        Layout.fillHeight: true
        radius: 14
        color: listColor
        border.color: Theme.panelBorder
        clip: true

        ListView {
            id: list
            objectName: "reviewRows"
            anchors.fill: parent
            anchors.margins: 1
            // Clear of the rounded corners, which the opaque rows would cover.
            anchors.topMargin: panel.radius
            anchors.bottomMargin: panel.radius
            clip: true
            model: box.review.rows
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            // None made ahead: reviewed songs leave the list while rows are made, and a row
            // still being made ahead when its song left would warn when the window goes.
            cacheBuffer: 0
            ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AsNeeded }
            delegate: VibeReviewRow {
                width: list.width
                review: box.review
                background: panel.listColor
            }
        }

        Column {
            objectName: "emptyState"
            visible: box.review.empty
            anchors.centerIn: parent
            spacing: 10
            Item {
                objectName: "emptySymbol"
                anchors.horizontalCenter: parent.horizontalCenter
                implicitWidth: glyph.implicitWidth
                implicitHeight: glyph.implicitHeight
                // The symbol's shape, filled with the vibe gradient through the mask below; the
                // software renderer draws no masks, so there it shows in plain purple.
                SymbolIcon {
                    id: glyph
                    objectName: "emptySymbolGlyph"
                    anchors.fill: parent
                    visible: GraphicsInfo.api === GraphicsInfo.Software
                    name: box.review.emptySymbol
                    size: 40
                    font.weight: Font.Light
                    color: Theme.purple
                }
                Rectangle {
                    id: glyphFill
                    anchors.fill: parent
                    visible: false
                    gradient: VibeGradient {}
                }
                OpacityMask {
                    anchors.fill: parent
                    visible: GraphicsInfo.api !== GraphicsInfo.Software
                    source: glyphFill
                    maskSource: glyph
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: box.review.emptyTitle
                color: Theme.text
                font.pixelSize: 17
                font.bold: true
            }
            Text {
                textFormat: Text.PlainText
                visible: text !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, 420)
                horizontalAlignment: Text.AlignHCenter
                text: box.review.emptySubtitle
                color: Theme.textSecondary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
    }
}
