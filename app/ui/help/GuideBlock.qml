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

    // White mixed with the tint by the fraction (0 white, 1 the tint).
    function mixed(tint, fraction) { return Qt.tint("white", Theme.alpha(tint, fraction)) }

    component Chip: Rectangle {
        property string text
        property color tint: Theme.blue
        implicitWidth: chipLabel.implicitWidth + 16
        implicitHeight: chipLabel.implicitHeight + 6
        radius: height / 2
        color: Theme.alpha(tint, 0.14)
        Text {
            id: chipLabel
            anchors.centerIn: parent
            text: parent.text
            textFormat: Text.PlainText
            color: root.mixed(parent.tint, 0.35)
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
        font.pixelSize: 11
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
                    id: sectionNumber
                    objectName: "sectionNumber"
                    anchors.baseline: sectionTitle.baseline
                    text: root.block.numberText
                    color: root.block.color
                    font.pixelSize: 13
                    font.weight: Font.Black
                }
                Text {
                    id: sectionTitle
                    text: root.block.title
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 19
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
        Text { topPadding: 4; text: root.block.text; textFormat: Text.PlainText; color: Theme.text; font.pixelSize: 13; font.bold: true }
    }
    Component {
        id: noteLine
        Row {
            width: root.width
            spacing: 6
            SymbolIcon {
                id: noteIcon
                name: "info.circle"
                size: 12
                color: Theme.textTertiary
                anchors.baseline: noteText.baseline
                anchors.baselineOffset: -1
            }
            Text {
                id: noteText
                width: parent.width - noteIcon.width - 6
                text: root.block.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textTertiary
                font.pixelSize: 12
            }
        }
    }
    // A statement behind a 4-wide accent bar, on a faint fill of its colour.
    Component {
        id: calloutBox
        Rectangle {
            objectName: "callout"
            radius: 12
            color: Theme.alpha(root.block.color, 0.08)
            implicitHeight: calloutText.implicitHeight + 28
            Rectangle {
                objectName: "calloutBar"
                x: 14
                y: 14
                width: 4
                height: parent.height - 28
                radius: 2
                color: root.block.color
            }
            Text {
                id: calloutText
                x: 14 + 4 + 12
                y: 14
                width: parent.width - 28 - 16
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
                delegate: Item {
                    required property var modelData
                    width: root.width
                    implicitHeight: bulletText.implicitHeight
                    // The dot's bottom edge 2 above the first baseline.
                    Rectangle {
                        y: bulletText.y + bulletText.baselineOffset - 2 - height
                        width: 4; height: 4; radius: 2
                        color: Theme.textTertiary
                    }
                    Text {
                        id: bulletText
                        x: 12
                        width: parent.width - 12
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
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: levelColumn.implicitHeight + 28
                    Column {
                        id: levelColumn
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 6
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
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: dimensionColumn.implicitHeight + 28
                    Column {
                        id: dimensionColumn
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 8
                        HelpIconTile { icon: modelData.icon; tint: modelData.color; size: 32 }
                        Wrapped { text: modelData.name; font.pixelSize: 17; font.bold: true }
                        Wrapped { text: modelData.question; color: root.mixed(modelData.color, 0.3); font.pixelSize: 12; font.weight: Font.Medium }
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
                    objectName: "term:" + modelData.name
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 10
                    implicitHeight: termColumn.implicitHeight + 28
                    Column {
                        id: termColumn
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 8
                        Row {
                            spacing: 8
                            width: parent.width
                            Rectangle {
                                objectName: "termBar"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 4; height: 16; radius: 2
                                color: root.block.color
                            }
                            Text {
                                objectName: "termName"
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 12
                                text: modelData.name
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Theme.text
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                            }
                        }
                        Wrapped { text: modelData.text; color: Theme.textSecondary }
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
                    Item {
                        id: principleRow
                        x: 14; y: 14
                        width: parent.width - 28
                        implicitHeight: Math.max(badge.height, principleText.implicitHeight)
                        // The badge's number on the title's first baseline.
                        Rectangle {
                            id: badge
                            y: Math.max(0, principleTitle.baselineOffset - badgeNumber.y - badgeNumber.baselineOffset)
                            width: 22; height: 22; radius: 11
                            color: Theme.alpha(root.block.color, 0.8)
                            Text {
                                id: badgeNumber
                                anchors.centerIn: parent
                                text: modelData.number
                                color: "white"
                                font.pixelSize: 12
                                font.bold: true
                            }
                        }
                        Column {
                            id: principleText
                            x: 32
                            width: parent.width - 32
                            spacing: 4
                            Wrapped { id: principleTitle; text: modelData.title; font.pixelSize: 14; font.weight: Font.DemiBold }
                            Wrapped { text: modelData.text; color: Theme.textSecondary }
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
                        spacing: 10
                        Wrapped { text: example.modelData.title; font.pixelSize: 14; font.weight: Font.DemiBold }
                        Repeater {
                            model: ["Feel", "Character", "Occasion"]
                            // The dimension's label in a 74-wide box, its chips beside it.
                            delegate: Item {
                                required property var modelData
                                required property int index
                                width: exampleColumn.width
                                implicitHeight: Math.max(exampleLabel.y + exampleLabel.implicitHeight, exampleChips.implicitHeight)
                                CapsLabel {
                                    id: exampleLabel
                                    objectName: "exampleLabel"
                                    width: 74
                                    y: Math.max(0, (exampleChips.firstLineHeight - implicitHeight) / 2)
                                    text: modelData
                                    font.pixelSize: 10
                                    font.letterSpacing: 0.6
                                }
                                ChipFlow {
                                    id: exampleChips
                                    readonly property real firstLineHeight: 20
                                    x: 74 + 8
                                    width: parent.width - 82
                                    chips: example.modelData.tags[index]
                                    tint: root.block.colors[index]
                                }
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
                            objectName: "tableLeft"
                            x: 14; y: 10
                            width: 190
                            text: modelData.left
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: root.mixed(root.block.color, 0.35)
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        Text {
                            id: rightText
                            x: 14 + 190 + 16
                            anchors.baseline: leftText.baseline
                            width: parent.width - x - 14
                            text: modelData.right
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.textSecondary
                            font.pixelSize: 13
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
                // Tab stops at each family, Space and Return open or close it as a click on
                // its header does; its ring is its own, round the whole card.
                delegate: Rectangle {
                    id: family
                    required property var modelData
                    property bool open: false
                    onOpenChanged: if (open) chips.active = true
                    objectName: "family" + modelData.number
                    width: root.width
                    implicitHeight: familyColumn.implicitHeight + 22
                    radius: 10
                    color: open ? Theme.panelRaised : Theme.panel
                    border.color: Theme.panelBorder
                    Behavior on color { ColorAnimation { duration: 200 } }
                    activeFocusOnTab: true
                    // Opened by a key, it shows whole (its start when taller than the page)
                    // as its names come in under it.
                    property bool openedByKey: false
                    onActiveFocusChanged: if (!activeFocus) openedByKey = false
                    onImplicitHeightChanged: if (openedByKey) Qt.callLater(() => FocusRings.reveal(family))
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.name
                    Accessible.onPressAction: family.open = !family.open
                    Keys.onPressed: (event) => {
                        const plain = (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
                        if (plain && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
                            if (!event.isAutoRepeat) {
                                family.open = !family.open
                                family.openedByKey = family.open
                            }
                            event.accepted = true
                        }
                    }
                    FocusRing {
                        visible: family.activeFocus && FocusRings.byKeyboard
                        radius: family.radius + 3
                    }
                    Column {
                        id: familyColumn
                        x: 14; y: 11
                        width: parent.width - 28
                        spacing: 10
                        // The header: a click anywhere on it opens or closes the family.
                        Item {
                            objectName: "familyHeader"
                            width: parent.width
                            height: familyName.implicitHeight
                            Text {
                                objectName: "familyNumber"
                                width: 20
                                horizontalAlignment: Text.AlignRight
                                anchors.baseline: familyName.baseline
                                text: family.modelData.number
                                color: Theme.textTertiary
                                font.pixelSize: 11
                                font.bold: true
                            }
                            Text {
                                id: familyName
                                x: 30
                                width: 210
                                elide: Text.ElideRight
                                text: family.modelData.name
                                textFormat: Text.PlainText
                                color: Theme.text
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                            }
                            Text {
                                objectName: "familySummary"
                                x: 30 + 210 + 10
                                width: parent.width - x - 10 - chevron.width
                                anchors.baseline: familyName.baseline
                                text: family.open ? family.modelData.subs.length + " subgenres"
                                                  : family.modelData.subs.join(" \u00B7 ")
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.textTertiary
                                font.pixelSize: 13
                            }
                            SymbolIcon {
                                id: chevron
                                objectName: "familyChevron"
                                anchors.right: parent.right
                                anchors.verticalCenter: familyName.verticalCenter
                                name: "chevron.right"
                                size: 11
                                font.weight: Font.DemiBold
                                color: Theme.textTertiary
                                rotation: family.open ? 90 : 0
                                Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: family.open = !family.open }
                        }
                        // A family's chips are made the first time it opens, under the name.
                        Loader {
                            id: chips
                            objectName: "familyChips"
                            active: false
                            visible: family.open
                            x: 30
                            width: parent.width - 30
                            sourceComponent: ChipFlow { chips: family.modelData.subs; tint: Theme.blue }
                        }
                    }
                }
            }
        }
    }
    // Energy down, tone across: full-width cells, each filled with its tone's colour,
    // fainter with each step down in energy.
    Component {
        id: feelGrid
        PlainCard {
            implicitHeight: gridColumn.implicitHeight + 28
            Column {
                id: gridColumn
                x: 14; y: 14
                width: parent.width - 28
                spacing: 6
                readonly property var toneColours: [Theme.purple, root.block.color, Theme.orange]
                readonly property real firstColumn: Math.max(110, corner.implicitWidth)
                readonly property real toneWidth: (width - firstColumn - 6 * root.block.tones.length) / Math.max(1, root.block.tones.length)
                Row {
                    spacing: 6
                    Text {
                        id: corner
                        width: gridColumn.firstColumn
                        horizontalAlignment: Text.AlignHCenter
                        anchors.verticalCenter: parent.verticalCenter
                        text: "ENERGY \u2193  TONE \u2192"
                        color: Theme.textTertiary
                        font.pixelSize: 10
                        font.bold: true
                    }
                    Repeater {
                        model: root.block.tones
                        delegate: CapsLabel {
                            required property var modelData
                            width: gridColumn.toneWidth
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData
                            font.letterSpacing: 0.6
                        }
                    }
                }
                Repeater {
                    model: root.block.rows
                    delegate: Row {
                        id: energyRow
                        required property var modelData
                        required property int index
                        spacing: 6
                        CapsLabel {
                            width: gridColumn.firstColumn
                            anchors.verticalCenter: parent.verticalCenter
                            text: energyRow.modelData.label
                            font.letterSpacing: 0.6
                        }
                        Repeater {
                            model: energyRow.modelData.cells
                            delegate: Rectangle {
                                required property var modelData
                                required property int index
                                objectName: "feelCell"
                                width: gridColumn.toneWidth
                                height: Math.max(44, cellText.implicitHeight + 12)
                                radius: 10
                                color: Theme.alpha(gridColumn.toneColours[index], 0.34 - 0.09 * energyRow.index)
                                Text {
                                    id: cellText
                                    anchors.centerIn: parent
                                    width: parent.width - 12
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.Wrap
                                    text: modelData
                                    textFormat: Text.PlainText
                                    color: Theme.text
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                }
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
            DashedCapsule {
                objectName: "dashedBorder"
                anchors.fill: parent
                radius: 12
                lineWidth: 1
                color: Theme.controlBorder
            }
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
    // Each dimension's starting tags under a band of its colour, a divider after each tag;
    // each box as tall as its own tags.
    Component {
        id: seedColumns
        RowLayout {
            width: root.width
            spacing: 12
            Repeater {
                model: root.block.columns
                delegate: Item {
                    id: seeds
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: seedList.implicitHeight
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: Theme.panel
                    }
                    // The band's top corners follow the box's; its lower edge is square.
                    Item {
                        objectName: "seedBand"
                        width: parent.width
                        height: band.implicitHeight
                        clip: true
                        Rectangle {
                            width: parent.width
                            height: parent.height + 12
                            radius: 12
                            color: Theme.alpha(seeds.modelData.color, 0.14)
                        }
                    }
                    Column {
                        id: seedList
                        width: parent.width
                        Item {
                            id: band
                            width: parent.width
                            implicitHeight: bandLabel.implicitHeight + 18
                            CapsLabel {
                                id: bandLabel
                                x: 12; y: 9
                                width: parent.width - 24
                                text: seeds.modelData.name
                                color: seeds.modelData.color
                                font.pixelSize: 11
                            }
                        }
                        Repeater {
                            model: seeds.modelData.tags
                            delegate: Column {
                                required property var modelData
                                required property int index
                                readonly property bool last: index === seeds.modelData.tags.length - 1
                                width: seedList.width
                                Column {
                                    x: 12
                                    width: parent.width - 24
                                    topPadding: 7
                                    bottomPadding: 7
                                    spacing: 2
                                    Wrapped { text: modelData.name; font.weight: Font.DemiBold }
                                    Wrapped { text: modelData.short; color: Theme.textTertiary; font.pixelSize: 11 }
                                }
                                // The last divider lies on the box's lower edge: kept inside
                                // the rounded corners, as the box's clip would keep it.
                                Rectangle {
                                    objectName: "seedDivider"
                                    x: parent.last ? 12 : 0
                                    width: parent.width - 2 * x
                                    height: 1
                                    color: Theme.panelBorder
                                }
                            }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: "transparent"
                        border.color: Theme.panelBorder
                    }
                }
            }
        }
    }
}
