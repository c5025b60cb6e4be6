import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavorin.Ui

// One found song in the list: position, cover with its preview button, title and
// details, the first reason, the library mark, the source chips, the match meter and the
// pin, menu and remove actions (in place but hidden until the pointer is over the row).
Item {
    id: rowItem
    required property GuruDiscoverView view
    required property var row
    // A dimmed list (found for other seeds) takes no clicks, so it shows no hover controls.
    readonly property bool hover: (hoverHandler.hovered && !view.listIsStale) || menu.visible
    readonly property bool pinned: row.pinned
    readonly property bool playing: view.preview.playingID === row.key
    readonly property bool coming: view.preview.loadingID === row.key
    readonly property bool hasPreview: row.previewUrl !== ""
    // The outline, whose corners the focus ring follows.
    readonly property Item outline: outlineShape

    implicitHeight: 60

    // The widths of the parts, given out so that every part fits in the row at any width.
    // The index, the cover, the library mark, the match meter and the actions keep their
    // room; the title has the rest, and above a floor for it the first reason and the
    // source chips take what they need. As the row narrows the title gives way first, down
    // to its floor, then the reason to a short width, then the chips one by one from the
    // last, then the reason altogether. Only a row narrower still (the breakdown pane open
    // in the smallest window) has the library mark draw its symbol alone, the meter's bar
    // shorten and the title go below its floor.
    readonly property int gap: width < 560 ? 8 : 12
    readonly property int titleFloor: 110
    readonly property int meterWidth: 90
    readonly property int actionsWidth: 3 * 20 + 2 * 4
    readonly property int ownedCompact: Math.ceil(ownedIcon.implicitWidth) + 14
    readonly property int ownedFull: ownedCompact + 3 + Math.ceil(ownedText.implicitWidth)
    readonly property int fixedWidth: 20 + 26 + 46 + meterWidth + actionsWidth + 4 * gap
                                      + (row.owned ? ownedFull + gap : 0)
    readonly property int reasonWanted: reason.text === "" ? 0 : Math.min(220, Math.ceil(reason.implicitWidth))
    readonly property var chipWidths: {
        const widths = []
        for (const source of row.sources ?? [])
            widths.push(Math.ceil(chipMetrics.advanceWidth(source.label)) + 14)
        return widths
    }
    readonly property var plan: {
        const spare = width - fixedWidth
        let extra = Math.max(0, spare - titleFloor)
        const reasonShort = Math.min(reasonWanted, 70)
        let reasonWidth = 0
        if (reasonShort > 0 && extra >= reasonShort + gap) {
            reasonWidth = reasonShort
            extra -= reasonShort + gap
        }
        let chips = 0
        let chipsWidth = 0
        for (const chip of chipWidths) {
            const more = chips === 0 ? chip + gap : chip + 4
            if (more > extra)
                break
            chips += 1
            chipsWidth += chips === 1 ? chip : chip + 4
            extra -= more
        }
        if (reasonWidth > 0)
            reasonWidth += Math.min(reasonWanted - reasonWidth, extra)
        let title = spare - (reasonWidth > 0 ? reasonWidth + gap : 0) - (chips > 0 ? chipsWidth + gap : 0)
        let compactOwned = false
        if (title < titleFloor && row.owned) {
            compactOwned = true
            title += ownedFull - ownedCompact
        }
        let meter = meterWidth
        if (title < titleFloor) {
            const shorter = Math.max(0, Math.min(meterWidth - meterView.leastWidth, titleFloor - title))
            meter -= shorter
            title += shorter
        }
        return { reason: reasonWidth, chips: chips, compactOwned: compactOwned, meter: meter, title: Math.max(0, title) }
    }

    FontMetrics { id: chipMetrics; font.pixelSize: 10; font.bold: true }

    // What the keyboard asks of the row: its preview played or stopped, and its song
    // actions menu under the menu button, the focus coming back to `from` when it closes.
    function togglePreview() {
        if (rowItem.hasPreview)
            rowItem.view.preview.toggle(rowItem.row.key, rowItem.row.previewUrl)
    }
    function openMenu(from) {
        menu.songID = rowItem.row.key
        menu.focusBack = from
        menu.popup(menuButton, 0, menuButton.height + 4)
    }

    HoverHandler { id: hoverHandler }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => { menu.songID = rowItem.row.key; menu.popup(rowItem, point.position.x, point.position.y) }
    }
    Rectangle {
        id: outlineShape
        anchors.fill: parent
        radius: 12
        color: Theme.alpha("white", rowItem.hover ? 0.06 : 0.02)
        border.width: 1
        border.color: rowItem.pinned ? Theme.alpha(Theme.orange, 0.5) : "transparent"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: rowItem.gap

        Text {
            textFormat: Text.PlainText
            Layout.preferredWidth: 26
            horizontalAlignment: Text.AlignRight
            text: rowItem.row.index + 1
            color: Theme.textTertiary
            font.pixelSize: 12
            font.bold: true
        }
        Item {
            Layout.preferredWidth: 46
            Layout.preferredHeight: 46
            CoverArt { anchors.fill: parent; source: rowItem.row.coverUrl; placeholder: rowItem.row.placeholder; cornerRadius: 8 }
            PreviewButton {
                objectName: "preview"
                focusPolicy: Qt.NoFocus
                anchors.fill: parent
                visible: (rowItem.hover || rowItem.playing || rowItem.coming) && rowItem.hasPreview
                playing: rowItem.playing
                coming: rowItem.coming
                silent: rowItem.view.preview.soundOff
                silentHelp: rowItem.view.preview.soundOffHelp
                ring: false
                symbolSize: 14
                background: Rectangle { radius: 8; color: Qt.rgba(0, 0, 0, 0.45) }
                onClicked: rowItem.togglePreview()
            }
        }
        Column {
            objectName: "titleColumn"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: rowItem.plan.title
            spacing: 2
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: rowItem.row.title
                color: Theme.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: rowItem.row.rowDetail
                color: Theme.textSecondary
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
        Text {
            id: reason
            objectName: "reason"
            textFormat: Text.PlainText
            visible: rowItem.plan.reason > 0
            Layout.preferredWidth: rowItem.plan.reason
            text: rowItem.row.firstReason
            color: Theme.textTertiary
            font.pixelSize: 11
            elide: Text.ElideRight
            HoverHandler { id: reasonHover }
            HoverHelp { text: rowItem.row.reasonsHelp; hovered: reasonHover.hovered }
        }
        Rectangle {
            objectName: "ownedMark"
            visible: rowItem.row.owned
            Layout.preferredWidth: rowItem.plan.compactOwned ? rowItem.ownedCompact : rowItem.ownedFull
            Layout.preferredHeight: ownedRow.implicitHeight + 6
            radius: height / 2
            color: Theme.alpha(Theme.green, 0.14)
            Row {
                id: ownedRow
                anchors.centerIn: parent
                spacing: 3
                SymbolIcon { id: ownedIcon; name: "checkmark.circle.fill"; size: 9; font.bold: true; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: ownedText
                    textFormat: Text.PlainText
                    visible: !rowItem.plan.compactOwned
                    text: rowItem.row.ownedMark
                    color: Theme.green
                    font.pixelSize: 10
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            HoverHandler { id: ownedHover }
            HoverHelp { text: "You own this song: it plays from your library, so you can rate and tag it as it plays"; hovered: ownedHover.hovered }
        }
        Row {
            objectName: "chips"
            visible: rowItem.plan.chips > 0
            spacing: 4
            Repeater {
                model: rowItem.row.sources
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    objectName: "chip"
                    visible: index < rowItem.plan.chips
                    width: rowItem.chipWidths[index] ?? 0
                    height: chip.implicitHeight + 6
                    radius: height / 2
                    color: Theme.alpha(modelData.colour, 0.85)
                    Text { textFormat: Text.PlainText; id: chip; anchors.centerIn: parent; text: parent.modelData.label; color: "white"; font.pixelSize: 10; font.bold: true }
                }
            }
        }
        MatchMeter {
            id: meterView
            objectName: "meter"
            Layout.preferredWidth: rowItem.plan.meter
            value: rowItem.row.strength
            text: rowItem.row.meterText
            detail: rowItem.row.explanation
        }
        Row {
            objectName: "actions"
            Layout.preferredWidth: rowItem.actionsWidth
            layoutDirection: Qt.RightToLeft
            spacing: 4
            // Shown only under the pointer, they are the pointer's alone: Tab stops at the
            // row, whose menu holds what they do.
            component RowAction: AbstractButton {
                id: action
                property string symbol
                property color tint: Theme.textTertiary
                property bool shown: true
                width: 20
                height: 20
                opacity: shown ? 1 : 0
                enabled: shown
                focusPolicy: Qt.NoFocus
                contentItem: SymbolIcon { name: action.symbol; size: 13; color: action.tint }
                background: null
            }
            RowAction { objectName: "remove"; symbol: "xmark"; shown: rowItem.hover; onClicked: rowItem.view.remove(rowItem.row.key) }
            RowAction {
                id: menuButton
                objectName: "menuButton"
                symbol: "ellipsis.circle"
                tint: Theme.textSecondary
                shown: rowItem.hover
                onClicked: { menu.songID = rowItem.row.key; menu.popup(this, 0, height + 4) }
            }
            RowAction {
                objectName: "pin"
                symbol: rowItem.pinned ? "pin.fill" : "pin"
                tint: rowItem.pinned ? Theme.orange : Theme.textTertiary
                shown: rowItem.hover || rowItem.pinned
                onClicked: rowItem.view.togglePin(rowItem.row.key)
            }
        }
    }

    SongActionsMenu { id: menu; view: rowItem.view }
}
