import QtQuick
import Qt5Compat.GraphicalEffects
import QtQuick.Controls
import QtQuick.Layouts
import Tavorin.Ui

// The band between the top bar and the results: the seed's artwork and titles with
// Discover (or Search Further) and New Picks, and the options around them. Wide, the
// options stand in a column beside the seed; narrower, they move into a box below it,
// in one row or, narrower still, two.
Item {
    id: panel
    required property GuruDiscoverView view

    readonly property real side: Math.max(titles.implicitHeight, 128)
    // Discover or Search Further: the window's default action (Return).
    readonly property Item discoverAction: discoverButton
    readonly property bool wide: width >= side + 22 + 300 + 18 + optionsColumn.width
    readonly property bool oneRow: width - 20 >= oneRowContent.implicitWidth

    implicitHeight: wide ? side : side + 16 + box.height

    // While the pointer rests over the band, the stars pill keeps its room: beside the seed
    // the options column is as wide as its widest row, and All new taking the pill away
    // would narrow the column and move the familiarity pills from under the pointer.
    HoverHandler { id: bandPointer }
    BarPin { id: pin; pointer: bandPointer }
    property bool starsRoom
    Binding on starsRoom {
        when: !pin.holding
        value: panel.view.showsStars
        restoreMode: Binding.RestoreNone
    }

    // ---- The seed: artwork tile, titles and the two buttons.
    Item {
        id: tile
        objectName: "seedTile"
        width: panel.side
        height: panel.side
        Rectangle {
            id: tileShadow
            anchors.fill: parent
            anchors.topMargin: 10
            anchors.bottomMargin: -10
            radius: 16
            color: Theme.alpha("black", 0.35)
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.panelRaised
            Image {
                id: seedImage
                objectName: "seedArt"
                anchors.fill: parent
                source: panel.view.seedImage
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                // Drawn through the rounded mask below; the software renderer has none.
                visible: status === Image.Ready && GraphicsInfo.api === GraphicsInfo.Software
            }
            OpacityMask {
                objectName: "seedArtMask"
                anchors.fill: parent
                visible: seedImage.status === Image.Ready && GraphicsInfo.api !== GraphicsInfo.Software
                source: seedImage
                maskSource: Rectangle {
                    width: seedImage.width
                    height: seedImage.height
                    radius: 16
                }
            }
            ArtworkPlaceholder {
                objectName: "seedPlaceholder"
                anchors.fill: parent
                visible: seedImage.status !== Image.Ready
                text: panel.view.seedTitle
                cornerRadius: 16
            }
        }
    }

    Column {
        id: titles
        objectName: "seedTitles"
        x: tile.width + 22
        anchors.bottom: tile.bottom
        width: panel.wide ? panel.width - x - 18 - optionsColumn.width : panel.width - x
        spacing: 6

        // The headline on one line: "More like " and the seed's title share a baseline and
        // shrink together, down to 60 % of their size, before the title is cut with "…".
        // It keeps the height of the title at full size, the smaller text at its foot: the
        // tile's side follows this column's height and the column's width follows the tile,
        // so a headline that lost height as it shrank would widen the column, grow the text
        // and take the height back, over and over, never settling.
        Item {
            id: headline
            objectName: "headline"
            width: parent.width
            height: titleMeasure.height
            readonly property string lead: panel.view.hasSeeds ? "More like " : ""
            readonly property string title: panel.view.hasSeeds ? panel.view.seedTitle : "Pick a song to start"
            // The widths at full size, from copies that are never cut.
            readonly property real fullWidth: leadMeasure.implicitWidth + titleMeasure.implicitWidth
            readonly property real fit: fullWidth <= 0 ? 1 : Math.max(0.6, Math.min(1, (width - 1) / fullWidth))
            // How far the drawn headline reaches.
            readonly property real contentWidth: (leadText.visible ? leadText.width : 0) + titleText.contentWidth

            Text {
                id: leadMeasure
                visible: false
                text: headline.lead
                textFormat: Text.PlainText
                font.pixelSize: 26
                font.weight: Font.Normal
                font.letterSpacing: -0.6
            }
            Text {
                id: titleMeasure
                visible: false
                text: headline.title
                textFormat: Text.PlainText
                font.pixelSize: 34
                font.weight: Font.Black
                font.letterSpacing: -0.6
            }
            Text {
                id: leadText
                objectName: "headlineLead"
                visible: text !== ""
                anchors.baseline: titleText.baseline
                text: headline.lead
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: Math.floor(26 * headline.fit)
                font.weight: Font.Normal
                font.letterSpacing: -0.6
            }
            Text {
                id: titleText
                objectName: "headlineTitle"
                x: leadText.visible ? leadText.width : 0
                anchors.bottom: parent.bottom
                width: Math.max(0, headline.width - x)
                text: headline.title
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: Math.floor(34 * headline.fit)
                font.weight: Font.Black
                font.letterSpacing: -0.6
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "seedLine"
            width: parent.width
            text: panel.view.seedLine
            color: Theme.textSecondary
            font.pixelSize: 16
            font.weight: Font.Medium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            textFormat: Text.PlainText
            visible: panel.view.hasSeeds
            width: parent.width
            text: panel.view.familiarityText
            color: Theme.textTertiary
            font.pixelSize: 13
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        Item { width: 1; height: 4 }
        Row {
            spacing: 10
            GuruCapsuleButton {
                id: discoverButton
                objectName: "discoverButton"
                text: panel.view.discoverTitle
                symbol: "sparkle.magnifyingglass"
                help: panel.view.discoverHelp
                fixedHeight: 36
                enabled: panel.view.canDiscover
                onClicked: panel.view.discover()
            }
            AbstractButton {
                id: newPicks
                objectName: "newPicks"
                height: 36
                implicitWidth: picksRow.implicitWidth + 32
                enabled: panel.view.canNewPicks
                opacity: enabled ? 1 : 0.45
                hoverEnabled: true
                HoverHelp { text: panel.view.newPicksHelp; hovered: newPicks.hovered }
                background: Rectangle {
                    radius: height / 2
                    color: Theme.alpha("white", newPicks.hovered ? 0.14 : 0.10)
                    GuruGradientBorder { anchors.fill: parent }
                }
                contentItem: Item {
                    Row {
                        id: picksRow
                        anchors.centerIn: parent
                        spacing: 6
                        SymbolIcon { name: "arrow.triangle.2.circlepath"; size: 13; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: "New Picks"; color: Theme.text; font.pixelSize: 13; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                onClicked: panel.view.newPicks()
            }
        }
    }

    // ---- The options.
    component FamiliarityPills: PillSegments {
        required property GuruDiscoverView view
        objectName: "familiarityPills"
        items: [{ value: "library", label: "My library" }, { value: "known", label: "Familiar" },
                { value: "mix", label: "Mix" }, { value: "new", label: "All new" }]
        selection: view.familiarity
        fillGradient: GuruGradient {}
        selectedText: "white"
        onSelected: (value) => view.familiarity = value
    }
    component PopularityPills: PillSegments {
        required property GuruDiscoverView view
        objectName: "popularityPills"
        items: [{ value: "hits", label: "Hits" }, { value: "balanced", label: "Balanced" }, { value: "deep", label: "Deep cuts" }]
        selection: view.popularity
        fillGradient: GuruGradient {}
        selectedText: "white"
        onSelected: (value) => view.popularity = value
    }
    component LayoutPills: PillSegments {
        required property GuruDiscoverView view
        objectName: "layoutPills"
        icons: true
        items: [{ value: "list", label: "list.bullet" }, { value: "grid", label: "square.grid.2x2" }]
        selection: view.layout === "grid" ? "grid" : "list"
        fillGradient: GuruGradient {}
        selectedText: "white"
        onSelected: (value) => view.layout = value
    }
    component AutoButton: AbstractButton {
        required property GuruDiscoverView view
        id: auto
        objectName: "autoDiscover"
        implicitWidth: 26
        implicitHeight: 26
        width: 26
        height: 26
        padding: 0
        hoverEnabled: true
        Layout.preferredWidth: 26
        Layout.preferredHeight: 26
        Layout.alignment: Qt.AlignVCenter
        HoverHelp { text: view.autoHelp; hovered: auto.hovered }
        // Off: a faint circle; on: the circle in the Guru gradient. The change fades.
        background: Item {
            implicitWidth: 26
            implicitHeight: 26
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Theme.alpha("white", auto.hovered ? 0.1 : 0.06)
            }
            Rectangle {
                objectName: "autoOnFill"
                anchors.fill: parent
                radius: width / 2
                gradient: GuruGradient {}
                opacity: auto.view.autoDiscover ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
            }
        }
        contentItem: SymbolIcon {
            name: "bolt.fill"
            size: 11
            font.bold: true
            color: auto.view.autoDiscover ? "white" : Theme.textTertiary
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
        onClicked: view.toggleAutoDiscover()
    }
    // Spread (beside the seed) it fills its width: stars, space, era, space, length; without
    // the stars pill the space comes first and era and length stand together at the end.
    component MenuRow: RowLayout {
        id: menuRow
        required property GuruDiscoverView view
        property bool spread: false
        // Whether the stars pill takes its room (it may keep it, hidden, for a while).
        property bool starsRoom: view.showsStars
        spacing: 10
        HoverHelp {
            visible: false
            target: starsPill
            text: "Your own songs in the list: minimum stars (1–2★ are always left out)"
            hovered: starsPill.hovered
        }
        HoverHelp {
            visible: false
            target: lengthPill
            text: "How many songs: Fill window shows as many as fit, and follows the window as you resize it"
            hovered: lengthPill.hovered
        }
        Item { visible: menuRow.spread && !menuRow.starsRoom; Layout.fillWidth: true }
        PillMenu {
            id: starsPill
            objectName: "starsPill"
            visible: menuRow.starsRoom
            opacity: view.showsStars ? 1 : 0
            enabled: view.showsStars
            symbol: "star"
            title: view.starsLabel
            ThemedMenuItem { text: "Any rating"; current: view.minStars === 0; onTriggered: view.setMinStars(0) }
            ThemedMenuItem { text: "3★ and up"; current: view.minStars === 3; onTriggered: view.setMinStars(3) }
            ThemedMenuItem { text: "4★ and up"; current: view.minStars === 4; onTriggered: view.setMinStars(4) }
            ThemedMenuItem { text: "5★ only"; current: view.minStars === 5; onTriggered: view.setMinStars(5) }
        }
        Item { visible: menuRow.spread && menuRow.starsRoom; Layout.fillWidth: true }
        PillMenu {
            objectName: "eraPill"
            symbol: "calendar"
            title: view.eraLabel
            ThemedMenuItem { text: "Any era"; current: view.eraYears === 0; onTriggered: view.setEraYears(0) }
            ThemedMenuItem { text: "± 5 years around the seed"; current: view.eraYears === 5; onTriggered: view.setEraYears(5) }
            ThemedMenuItem { text: "± 10 years around the seed"; current: view.eraYears === 10; onTriggered: view.setEraYears(10) }
        }
        Item { visible: menuRow.spread && menuRow.starsRoom; Layout.fillWidth: true }
        PillMenu {
            id: lengthPill
            objectName: "lengthPill"
            symbol: view.fillWindow ? "rectangle.expand.vertical" : "number"
            title: view.lengthLabel
            ThemedMenuItem { text: view.fillChoice; current: view.fillWindow; onTriggered: view.chooseFill() }
            ThemedMenuSeparator {}
            ThemedMenuItem { text: "10 songs"; current: !view.fillWindow && view.length === 10; onTriggered: view.chooseLength(10) }
            ThemedMenuItem { text: "25 songs"; current: !view.fillWindow && view.length === 25; onTriggered: view.chooseLength(25) }
            ThemedMenuItem { text: "50 songs"; current: !view.fillWindow && view.length === 50; onTriggered: view.chooseLength(50) }
            ThemedMenuItem { text: "75 songs"; current: !view.fillWindow && view.length === 75; onTriggered: view.chooseLength(75) }
            ThemedMenuItem { text: "100 songs"; current: !view.fillWindow && view.length === 100; onTriggered: view.chooseLength(100) }
        }
    }

    // Wide: a column beside the seed, as high as the tile.
    // Its width is what its widest row needs at its natural size: rows that stretch to the
    // column's width would otherwise give the column a width of their own, kept from
    // whatever came before (with the stars pill gone, the pills ran out of the window).
    FamiliarityPills { id: familiarityMeasure; view: panel.view; visible: false }
    Column {
        id: optionsColumn
        objectName: "optionsColumn"
        visible: panel.wide
        anchors.right: parent.right
        width: Math.max(topRow.implicitWidth, familiarityMeasure.implicitWidth, menuWide.implicitWidth)
        height: panel.side
        RowLayout {
            id: topRow
            width: parent.width
            PopularityPills { view: panel.view;}
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            AutoButton { view: panel.view;}
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            LayoutPills { view: panel.view;}
        }
        Item { width: 1; height: Math.max(10, (panel.side - 36 * 3) / 2) }
        FamiliarityPills { view: panel.view; width: parent.width; stretch: true }
        Item { width: 1; height: Math.max(10, (panel.side - 36 * 3) / 2) }
        MenuRow { id: menuWide; view: panel.view; starsRoom: panel.starsRoom; spread: true; width: parent.width }
    }

    // Narrower: the options in a frosted box below the seed.
    Rectangle {
        id: box
        visible: !panel.wide
        y: panel.side + 16
        width: panel.width
        height: (panel.oneRow ? oneRowContent.implicitHeight : twoRows.implicitHeight) + 20
        radius: 18
        color: Theme.alpha("white", 0.04)
        border.width: 1
        border.color: Theme.alpha("white", 0.07)
        RowLayout {
            id: oneRowContent
            visible: panel.oneRow
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 10
            FamiliarityPills { view: panel.view;}
            PopularityPills { view: panel.view;}
            MenuRow { view: panel.view; starsRoom: panel.starsRoom }
            Item { Layout.fillWidth: true }
            AutoButton { view: panel.view;}
            LayoutPills { view: panel.view;}
        }
        Column {
            id: twoRows
            visible: !panel.oneRow
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 10
            Row { spacing: 10; FamiliarityPills { view: panel.view;} PopularityPills { view: panel.view;} }
            RowLayout {
                width: parent.width
                spacing: 10
                MenuRow { view: panel.view; starsRoom: panel.starsRoom }
                Item { Layout.fillWidth: true }
                AutoButton { view: panel.view;}
                LayoutPills { view: panel.view;}
            }
        }
    }
}
