import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The found songs as a grid of cards or a list of rows, reordered by dragging one onto
// another; while the first search runs, a working line over pulsing placeholders; after a
// search that found nothing, a message; otherwise the introduction. A list found for
// other seeds is dimmed under a card that offers to keep it or to search the new seed.
// The area measures itself, so the engine can fill the window with as many songs as fit.
Item {
    id: area
    required property GuruDiscoverView view

    readonly property bool grid: view.layout === "grid"
    // The seed card's Discover while the card shows: the window's default action then.
    readonly property Item seedCardButton: staleCard.visible ? discoverNewSeed : null
    readonly property string state_: view.resultsState
    readonly property real inner: width - 56
    readonly property int columns: Math.max(1, Math.floor((inner + 18) / 190))
    readonly property real cardWidth: Math.min(230, (inner - 18 * (columns - 1)) / columns)
    clip: true

    // A card or row whose menu the keyboard opened has the focus back when the menu
    // closes; one its action took away (removed, replaced) leaves it to the one now in its
    // place. After the menu's own hand-over of the focus, and after the list has changed.
    function focusBack(cell, index) {
        refocus.cell = cell
        refocus.index = index
        refocus.restart()
    }
    Timer {
        id: refocus
        property Item cell: null
        property int index: -1
        interval: 0
        onTriggered: {
            const list = area.grid ? gridView : listView
            // A card or row taken from the list has no place (-1) while it waits to go.
            let at = cell && cell.visible ? cell.index : -1
            cell = null
            if (at < 0)
                at = Math.min(index, list.count - 1)
            if (!list.visible || at < 0)
                return
            list.positionViewAtIndex(at, ListView.Contain)
            const target = list.itemAtIndex(at)
            if (target)
                target.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    onWidthChanged: view.measure(width, height)
    onHeightChanged: view.measure(width, height)
    Component.onCompleted: view.measure(width, height)

    // The drag preview: title and artist on the drag colour, following the pointer. Only
    // drags that carry it are acted on; a drop from another application has no source.
    Rectangle {
        id: ghost
        objectName: "dragPreview"
        property string title
        property string artist
        z: 10
        visible: Drag.active
        width: Math.min(240, ghostColumn.implicitWidth + 24)
        height: ghostColumn.implicitHeight + 16
        radius: 10
        color: Qt.rgba(0.36, 0.30, 0.78, 1)
        Drag.keys: ["text/plain"]
        Drag.mimeData: ({ "text/plain": area.view.draggingID })
        Drag.hotSpot.x: 12
        Drag.hotSpot.y: 8
        Column {
            id: ghostColumn
            x: 12
            y: 8
            spacing: 1
            Text { textFormat: Text.PlainText; width: Math.min(implicitWidth, 216); text: ghost.title; color: "white"; font.pixelSize: 13; font.weight: Font.DemiBold; elide: Text.ElideRight }
            Text { textFormat: Text.PlainText; width: Math.min(implicitWidth, 216); text: ghost.artist; color: Qt.rgba(1, 1, 1, 0.75); font.pixelSize: 11; elide: Text.ElideRight }
        }
    }

    // A drop between the cards ends the drag.
    DropArea {
        anchors.fill: parent
        keys: ["text/plain"]
        onDropped: (drop) => { if (drop.source === ghost) { area.view.dropped(); drop.accept() } }
    }

    // ---- The list.
    Item {
        id: listState
        anchors.fill: parent
        visible: area.state_ === "list"
        opacity: area.view.listIsStale ? 0.55 : 1
        enabled: !area.view.listIsStale
        layer.enabled: area.view.listIsStale && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: FastBlur { radius: 4 }
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }

        GridView {
            id: gridView
            objectName: "grid"
            visible: area.grid
            anchors.fill: parent
            // Each card sits at the left of its cell: the cards stand 28 from either side,
            // the room left over shared equally; the right margin leaves the last column's
            // spacing inside the view.
            anchors.leftMargin: 28 + (area.inner - area.columns * area.cardWidth - 18 * (area.columns - 1)) / 2
            anchors.rightMargin: 9
            topMargin: 8
            bottomMargin: 8
            cellWidth: area.cardWidth + 18
            cellHeight: area.cardWidth + area.view.cardExtra + 22
            model: area.grid ? area.view.rows : null
            // Nothing made ahead past the edges: a card still being made when the results
            // lose it would stay asked for until the switch to the list, which then warns.
            cacheBuffer: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThemedScrollBar {}
            move: Transition { NumberAnimation { properties: "x,y"; duration: 350; easing.type: Easing.OutCubic } }
            moveDisplaced: Transition { NumberAnimation { properties: "x,y"; duration: 350; easing.type: Easing.OutCubic } }
            displaced: Transition { NumberAnimation { properties: "x,y"; duration: 350; easing.type: Easing.OutCubic } }
            delegate: DiscoverReorder {
                view: area.view
                dragPreview: ghost
                space: area
                id: cell
                required property var model
                required property int index
                row: model
                objectName: "card:" + model.key
                width: area.cardWidth
                height: card.implicitHeight
                background: card.outline
                onActivated: card.togglePreview()
                onMenuAsked: card.openMenu(cell)
                onActiveFocusChanged: if (activeFocus) card.shown = true
                DiscoverCard {
                    id: card
                    width: parent.width
                    view: area.view
                    row: cell.model
                    onImplicitHeightChanged: if (cell.index === 0 && implicitHeight > 0) area.view.cardExtra = implicitHeight - width
                    Component.onCompleted: if (cell.index === 0 && implicitHeight > 0) area.view.cardExtra = implicitHeight - width
                }
            }
        }
        ListView {
            id: listView
            objectName: "list"
            visible: !area.grid
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            topMargin: 8
            bottomMargin: 8
            spacing: 6
            model: area.grid ? null : area.view.rows
            cacheBuffer: 0 // as the grid's
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThemedScrollBar {}
            move: Transition { NumberAnimation { properties: "x,y"; duration: 350; easing.type: Easing.OutCubic } }
            moveDisplaced: Transition { NumberAnimation { properties: "x,y"; duration: 350; easing.type: Easing.OutCubic } }
            displaced: Transition { NumberAnimation { properties: "x,y"; duration: 350; easing.type: Easing.OutCubic } }
            delegate: DiscoverReorder {
                view: area.view
                dragPreview: ghost
                space: area
                id: line
                required property var model
                required property int index
                row: model
                objectName: "row:" + model.key
                width: listView.width
                height: rowView.implicitHeight
                background: rowView.outline
                onActivated: rowView.togglePreview()
                onMenuAsked: rowView.openMenu(line)
                DiscoverRow {
                    id: rowView
                    anchors.fill: parent
                    view: area.view
                    row: line.model
                    Component.onCompleted: if (line.index === 0) area.view.rowHeight = implicitHeight
                }
            }
        }
    }

    // While the card shows, what the window does next is the card's: the keyboard focus goes
    // to its Discover (the window's default action, as Return) when the card comes, and when
    // the window comes back to the front with it, so that no key stays with a control that
    // acts on the dimmed list. A ring shows there where the control before showed one. A
    // focus already on the card, or in a text field being typed in, stays.
    function focusSeedCard() {
        const window = area.Window.window
        if (!staleCard.visible || !window || !window.active)
            return
        const focused = window.activeFocusItem
        for (let p = focused; p; p = p.parent) {
            if (p === staleCard)
                return
        }
        if (focused && focused.cursorPosition !== undefined && focused.visible)
            return
        const ring = focused !== null && focused !== window.contentItem
                     && (focused.visualFocus !== undefined ? focused.visualFocus : FocusRings.byKeyboard)
        discoverNewSeed.forceActiveFocus(ring ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }
    Connections {
        target: area.Window.window
        // After the window has given its focus back to the control that had it.
        function onActiveChanged() { Qt.callLater(area.focusSeedCard) }
    }

    // The seed context card over a list found for other seeds.
    Rectangle {
        id: staleCard
        objectName: "seedContextCard"
        visible: area.view.listIsStale && area.state_ === "list"
        onVisibleChanged: Qt.callLater(area.focusSeedCard)
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        width: Math.min(420, area.width - 40)
        height: staleColumn.implicitHeight + 52
        radius: 26
        color: Qt.rgba(0.16, 0.13, 0.2, 0.92)
        border.width: 1
        border.color: Theme.alpha("white", 0.2)
        Column {
            id: staleColumn
            x: 26
            y: 26
            width: parent.width - 52
            spacing: 16
            Column {
                width: parent.width
                spacing: 6
                Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: "These songs are like"; color: Theme.textTertiary; font.pixelSize: 12; font.weight: Font.DemiBold }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: area.view.poolSeedsDescription
                    color: Theme.text
                    font.pixelSize: 17
                    font.weight: Font.Black
                    font.letterSpacing: -0.3
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                SymbolIcon { name: "arrow.down"; size: 11; font.bold: true; color: Theme.purple; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    width: Math.min(implicitWidth, staleColumn.width - 30)
                    text: "New seed: <b><font color='" + Theme.text + "'>" + Format.escaped(area.view.newSeedLabel) + "</font></b>"
                    textFormat: Text.StyledText
                    color: Theme.textSecondary
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    horizontalAlignment: Text.AlignHCenter
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                GlassButton {
                    objectName: "keepThisList"
                    text: "Keep This List"
                    help: "Go back to " + area.view.poolSeedsDescription + " as the seed"
                    onClicked: area.view.keepThisList()
                }
                GuruCapsuleButton {
                    id: discoverNewSeed
                    objectName: "discoverNewSeed"
                    text: "Discover"
                    symbol: "sparkle.magnifyingglass"
                    fontSize: 14
                    padH: 18
                    padV: 8
                    help: "Find songs like " + area.view.seedsDescription + " (\u21A9). Set Familiarity, Era and the rest first if you like."
                    onClicked: area.view.discoverNewSeed()
                }
            }
            Rectangle { width: parent.width; height: 1; color: Theme.alpha("white", 0.12) }
            ThemedCheckBox {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Always search right away for a new song"
                help: "Also in Settings › Library › Guru Discover"
                checked: area.view.autoDiscover
                onToggled: area.view.autoDiscover = checked
            }
        }
    }

    // ---- Working: the engine's step over pulsing placeholders.
    Item {
        objectName: "working"
        anchors.fill: parent
        visible: area.state_ === "working"
        Row {
            id: workingLine
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            spacing: 10
            SymbolIcon {
                name: "sparkles"
                size: 18
                font.bold: true
                color: Theme.purple
                anchors.verticalCenter: parent.verticalCenter
                SequentialAnimation on opacity {
                    running: area.state_ === "working"
                    loops: Animation.Infinite
                    NumberAnimation { from: 1; to: 0.4; duration: 600 }
                    NumberAnimation { from: 0.4; to: 1; duration: 600 }
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "workingText"
                text: area.view.statusText !== "" ? area.view.statusText : "Looking…"
                color: Theme.textSecondary
                font.pixelSize: 14
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Grid {
            anchors.top: workingLine.bottom
            anchors.topMargin: 18
            anchors.horizontalCenter: parent.horizontalCenter
            columns: area.columns
            columnSpacing: 18
            rowSpacing: 22
            Repeater {
                model: area.state_ === "working" ? 12 : 0
                SkeletonCard { required property int index; width: area.cardWidth; delay: index * 0.08 }
            }
        }
    }

    // ---- Nothing found, and the introduction: centred, and scrolled when the window is too
    // low for it, so it never runs under the footer.
    Flickable {
        id: message
        anchors.fill: parent
        visible: area.state_ === "nothingFound" || area.state_ === "intro"
        contentWidth: width
        contentHeight: Math.max(height, messageColumn.height + 32)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ThemedScrollBar { policy: message.contentHeight > message.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
    Column {
        id: messageColumn
        objectName: area.state_ === "nothingFound" ? "nothingFound" : "intro"
        visible: message.visible
        x: (message.width - width) / 2
        y: Math.max(16, (message.height - height) / 2)
        width: Math.min(520, message.width - 40)
        spacing: 14
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: area.state_ !== "nothingFound" ? "sparkle.magnifyingglass"
                  : area.view.hasTrouble ? "exclamationmark.icloud" : "questionmark.circle"
            size: 54
            color: Theme.purple
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            objectName: "messageTitle"
            textFormat: Text.PlainText
            text: area.state_ === "nothingFound" ? area.view.nothingFoundTitle
                                                 : "Find music you don't have yet, or have forgotten about"
            color: Theme.text
            font.pixelSize: 22
            font.bold: true
            wrapMode: Text.Wrap
        }
        Text {
            visible: area.state_ === "intro"
            width: Math.min(480, parent.width)
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: "Guru Discover looks for songs like the seed in Apple Music (top songs of artists Apple calls similar, what Last.fm listeners of the seed also play) and in your own library. Familiarity sets the mix, from My library to All new. Steer the list, preview songs, then play it or save it as a playlist."
            color: Theme.textSecondary
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Text {
            visible: area.view.statusText !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            objectName: "messageStatus"
            textFormat: Text.PlainText
            text: area.view.statusText
            color: area.state_ === "nothingFound" ? Theme.textSecondary : Theme.textTertiary
            font.pixelSize: area.state_ === "nothingFound" ? 13 : 11
            wrapMode: Text.Wrap
        }
    }
    }
}
