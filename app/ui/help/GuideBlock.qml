import QtQuick
import QtQuick.Layouts
import Tavorin.Ui

// One block of a guide page, drawn by its kind: a section's heading, level, term,
// dimension, principle and example cards in grids, a striped table, the taxonomy, the
// Feel grid, chip blocks, starting-tag columns, paragraphs, bullets, notes and callouts.
// `block` is one of the guide model's rows; only bullets and callouts hold styled text.
Item {
    id: root
    property var block

    implicitHeight: loader.implicitHeight

    Loader {
        id: loader
        width: root.width
        sourceComponent: {
            switch (root.block.kind) {
            case "levels": return levelRow
            case "dimensions": return dimensionRow
            case "terms": return termGrid
            case "principles": return principleGrid
            case "examples": return exampleGrid
            case "table": return stripedTable
            case "taxonomy": return taxonomy
            case "feelGrid": return feelGrid
            case "chipBlock": return chipBlock
            case "seedColumns": return seedColumns
            case "bullets": return bulletList
            case "note": return noteLine
            case "callout": return calloutBox
            case "subheading": return subheading
            case "heading": return sectionHeading
            default: return paragraph
            }
        }
    }

    component Chip: Rectangle {
        property string text
        property color tint: Theme.blue
        implicitWidth: chipLabel.implicitWidth + 14
        implicitHeight: chipLabel.implicitHeight + 6
        radius: height / 2
        color: Theme.alpha(tint, 0.14)
        border.color: Theme.alpha(tint, 0.3)
        Text {
            id: chipLabel
            anchors.centerIn: parent
            text: parent.text
            textFormat: Text.PlainText
            color: Qt.tint("white", Theme.alpha(parent.tint, 0.45))
            font.pixelSize: 11
            font.weight: Font.Medium
        }
    }
    component ChipFlow: FlowLayout {
        property var chips: []
        property color tint: Theme.blue
        spacing: 5
        lineSpacing: 5
        Repeater {
            model: parent.chips
            delegate: Chip { required property var modelData; text: modelData; tint: parent ? parent.tint : Theme.blue }
        }
    }
    component PlainCard: Rectangle {
        radius: 12
        color: Theme.panel
        border.color: Theme.panelBorder
    }
    component TintCard: Rectangle {
        property color tint: Theme.blue
        radius: 12
        color: Theme.alpha(tint, 0.1)
        border.color: Theme.alpha(tint, 0.25)
    }
    component Wrapped: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.text
        font.pixelSize: 13
    }
    component CapsLabel: Text {
        textFormat: Text.PlainText
        font.capitalization: Font.AllUppercase
        font.pixelSize: 10
        font.bold: true
        font.letterSpacing: 0.8
        color: Theme.textTertiary
    }
    // Two flexible columns, 12 apart; the cards of one row as tall as the tallest.
    component CardGrid: GridLayout {
        columns: 2
        columnSpacing: 12
        rowSpacing: 12
        width: root.width
    }

    // A section's number and title, and its introduction when it has one.
    Component {
        id: sectionHeading
        Column {
            width: root.width
            spacing: 12
            Row {
                spacing: 10
                Text {
                    text: root.block.numberText
                    color: root.block.color
                    font.pixelSize: 13
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: root.block.title
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 18
                    font.bold: true
                }
            }
            Wrapped {
                visible: root.block.intro !== ""
                text: root.block.intro
                color: Theme.textSecondary
            }
        }
    }
    Component {
        id: paragraph
        Wrapped { text: root.block.text; color: Theme.textSecondary }
    }
    Component {
        id: subheading
        Text { topPadding: 4; text: root.block.text; color: Theme.text; font.pixelSize: 15; font.weight: Font.DemiBold }
    }
    Component {
        id: noteLine
        RowLayout {
            width: root.width
            spacing: 8
            SymbolIcon { name: "info.circle"; size: 12; color: Theme.textTertiary; Layout.alignment: Qt.AlignTop }
            Text {
                Layout.fillWidth: true
                text: root.block.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textTertiary
                font.pixelSize: 12
            }
        }
    }
    Component {
        id: calloutBox
        TintCard {
            tint: root.block.color
            implicitHeight: calloutText.implicitHeight + 28
            Text {
                id: calloutText
                x: 14
                y: 14
                width: parent.width - 28
                text: root.block.text
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                color: Theme.alpha(Theme.text, 0.92)
                font.pixelSize: 14
            }
        }
    }
    Component {
        id: bulletList
        Column {
            width: root.width
            spacing: 6
            Repeater {
                model: root.block.items
                delegate: Row {
                    required property var modelData
                    width: root.width
                    spacing: 9
                    Rectangle { y: 7; width: 5; height: 5; radius: 2.5; color: Theme.textTertiary }
                    Text {
                        width: parent.width - 14
                        text: modelData
                        textFormat: Text.StyledText
                        wrapMode: Text.Wrap
                        color: Theme.alpha(Theme.text, 0.88)
                        font.pixelSize: 13
                    }
                }
            }
        }
    }
    Component {
        id: levelRow
        RowLayout {
            width: root.width
            spacing: 12
            Repeater {
                model: root.block.cards
                delegate: TintCard {
                    required property var modelData
                    tint: modelData.color
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: levelColumn.implicitHeight + 28
                    Column {
                        id: levelColumn
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 4
                        CapsLabel { text: modelData.label; color: modelData.color }
                        Wrapped { text: modelData.value; font.pixelSize: 15; font.weight: Font.DemiBold }
                        Wrapped { text: modelData.note; color: Theme.textSecondary; font.pixelSize: 12 }
                    }
                }
            }
        }
    }
    Component {
        id: dimensionRow
        RowLayout {
            width: root.width
            spacing: 12
            Repeater {
                model: root.block.cards
                delegate: TintCard {
                    required property var modelData
                    tint: modelData.color
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    implicitHeight: dimensionColumn.implicitHeight + 28
                    Column {
                        id: dimensionColumn
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 6
                        HelpIconTile { icon: modelData.icon; tint: modelData.color; size: 32 }
                        Wrapped { text: modelData.name; font.pixelSize: 15; font.bold: true }
                        Wrapped { text: modelData.question; color: modelData.color; font.pixelSize: 12; font.weight: Font.Medium }
                        Wrapped { text: modelData.text; color: Theme.textSecondary; font.pixelSize: 12 }
                    }
                }
            }
        }
    }
    Component {
        id: termGrid
        CardGrid {
            Repeater {
                model: root.block.cards
                delegate: PlainCard {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 10
                    implicitHeight: termColumn.implicitHeight + 28
                    Column {
                        id: termColumn
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 6
                        Wrapped { text: modelData.name; font.pixelSize: 14; font.bold: true; color: Qt.tint("white", Theme.alpha(root.block.color, 0.55)) }
                        Wrapped { text: modelData.text; color: Theme.textSecondary; font.pixelSize: 12 }
                        ChipFlow { width: parent.width; chips: modelData.chips; tint: root.block.color }
                    }
                }
            }
        }
    }
    Component {
        id: principleGrid
        CardGrid {
            Repeater {
                model: root.block.cards
                delegate: PlainCard {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 10
                    implicitHeight: principleRow.implicitHeight + 28
                    Row {
                        id: principleRow
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 10
                        Rectangle {
                            width: 22; height: 22; radius: 11
                            color: Theme.alpha(root.block.color, 0.18)
                            Text { anchors.centerIn: parent; text: modelData.number; color: root.block.color; font.pixelSize: 11; font.bold: true }
                        }
                        Column {
                            width: parent.width - 32
                            spacing: 4
                            Wrapped { text: modelData.title; font.pixelSize: 14; font.weight: Font.DemiBold }
                            Wrapped { text: modelData.text; color: Theme.textSecondary; font.pixelSize: 12 }
                        }
                    }
                }
            }
        }
    }
    Component {
        id: exampleGrid
        CardGrid {
            Repeater {
                model: root.block.cards
                delegate: PlainCard {
                    id: example
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 10
                    implicitHeight: exampleColumn.implicitHeight + 28
                    Column {
                        id: exampleColumn
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 8
                        Wrapped { text: example.modelData.title; font.pixelSize: 14; font.bold: true }
                        Repeater {
                            model: ["Feel", "Character", "Occasion"]
                            delegate: Column {
                                required property var modelData
                                required property int index
                                width: exampleColumn.width
                                spacing: 4
                                CapsLabel { text: modelData; color: root.block.colors[index] }
                                ChipFlow { width: parent.width; chips: example.modelData.tags[index]; tint: root.block.colors[index] }
                            }
                        }
                    }
                }
            }
        }
    }
    Component {
        id: stripedTable
        Item {
            width: root.width
            implicitHeight: tableRows.implicitHeight
            Column {
                id: tableRows
                width: parent.width
                Repeater {
                    model: root.block.rows
                    delegate: Rectangle {
                        required property var modelData
                        width: tableRows.width
                        implicitHeight: Math.max(leftText.implicitHeight, rightText.implicitHeight) + 20
                        color: modelData.shaded ? Theme.panel : Theme.alpha(Theme.panelRaised, 0.5)
                        Text {
                            id: leftText
                            x: 14; y: 10
                            width: parent.width * 0.3 - 14
                            text: modelData.left
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Qt.tint("white", Theme.alpha(root.block.color, 0.55))
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        Text {
                            id: rightText
                            x: parent.width * 0.3 + 8; y: 10
                            width: parent.width * 0.7 - 22
                            text: modelData.right
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.textSecondary
                            font.pixelSize: 12
                        }
                    }
                }
            }
            // The border over the rows, its corners filled with the page's colour.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -4
                radius: 16
                color: "transparent"
                border.width: 5
                border.color: Theme.background
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: "transparent"
                border.color: Theme.panelBorder
            }
        }
    }
    Component {
        id: taxonomy
        Column {
            width: root.width
            spacing: 8
            Repeater {
                model: root.block.rows
                delegate: Rectangle {
                    id: family
                    required property var modelData
                    property bool open: false
                    onOpenChanged: if (open) chips.active = true
                    objectName: "family" + modelData.number
                    width: root.width
                    implicitHeight: familyColumn.implicitHeight + 20
                    radius: 12
                    color: open ? Theme.panelRaised : Theme.panel
                    border.color: Theme.panelBorder
                    Column {
                        id: familyColumn
                        x: 14; y: 10
                        width: parent.width - 28
                        spacing: 8
                        Item {
                            width: parent.width
                            height: 22
                            Row {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 10
                                Text { text: String(family.modelData.number).padStart(2, "0"); color: Theme.textTertiary; font.pixelSize: 11; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                                Text { text: family.modelData.name; textFormat: Text.PlainText; color: Theme.text; font.pixelSize: 14; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
                                Text { text: family.modelData.subs.length; color: Theme.textTertiary; font.pixelSize: 11; anchors.verticalCenter: parent.verticalCenter }
                            }
                            SymbolIcon {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                name: family.open ? "chevron.up" : "chevron.down"
                                size: 11
                                color: Theme.textTertiary
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: family.open = !family.open }
                        }
                        // A family's chips are made the first time it opens.
                        Loader {
                            id: chips
                            active: false
                            visible: family.open
                            width: parent.width
                            sourceComponent: ChipFlow { chips: family.modelData.subs; tint: Theme.blue }
                        }
                    }
                }
            }
        }
    }
    Component {
        id: feelGrid
        TintCard {
            tint: root.block.color
            implicitHeight: gridColumn.implicitHeight + 28
            Column {
                id: gridColumn
                x: 14; y: 14
                width: parent.width - 28
                spacing: 8
                readonly property var toneColours: [Theme.purple, root.block.color, Theme.orange]
                Row {
                    spacing: 8
                    CapsLabel { width: 110; text: "Energy \u2193  Tone \u2192" }
                    Repeater {
                        model: root.block.tones
                        delegate: CapsLabel {
                            required property var modelData
                            required property int index
                            width: (gridColumn.width - 110 - 24) / 3
                            text: modelData
                            color: gridColumn.toneColours[index]
                        }
                    }
                }
                Repeater {
                    model: root.block.rows
                    delegate: Row {
                        required property var modelData
                        spacing: 8
                        Text { width: 110; text: modelData.label; textFormat: Text.PlainText; color: Theme.textSecondary; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                        Repeater {
                            model: modelData.cells
                            delegate: Item {
                                required property var modelData
                                required property int index
                                width: (gridColumn.width - 110 - 24) / 3
                                height: 24
                                Chip { anchors.verticalCenter: parent.verticalCenter; text: modelData; tint: gridColumn.toneColours[index] }
                            }
                        }
                    }
                }
            }
        }
    }
    Component {
        id: chipBlock
        Rectangle {
            width: root.width
            implicitHeight: blockColumn.implicitHeight + 28
            radius: 12
            color: Theme.alpha(Theme.panelRaised, 0.6)
            border.color: Theme.controlBorder
            Column {
                id: blockColumn
                x: 14; y: 14
                width: parent.width - 28
                spacing: 8
                CapsLabel { text: root.block.title }
                ChipFlow { width: parent.width; chips: root.block.chips; tint: root.block.color }
            }
        }
    }
    Component {
        id: seedColumns
        RowLayout {
            width: root.width
            spacing: 12
            Repeater {
                model: root.block.columns
                delegate: PlainCard {
                    id: seeds
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: seedList.implicitHeight + 28
                    Column {
                        id: seedList
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 6
                        CapsLabel { text: seeds.modelData.name; color: seeds.modelData.color }
                        Repeater {
                            model: seeds.modelData.tags
                            delegate: Column {
                                required property var modelData
                                required property int index
                                width: seedList.width
                                spacing: 2
                                Rectangle { visible: index > 0; width: parent.width; height: 1; color: Theme.panelBorder }
                                Wrapped { text: modelData.name; font.pixelSize: 13; font.weight: Font.DemiBold }
                                Wrapped { text: modelData.short; color: Theme.textTertiary; font.pixelSize: 11 }
                            }
                        }
                    }
                }
            }
        }
    }
}
