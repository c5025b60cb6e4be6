import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The table of a library care sheet on the shared framed look: sortable column heads,
// rows selected by click (Ctrl toggles, Shift extends), a double-click shows the song in
// the player, a right-click opens the row menu. Columns are {title, sort, width (0 shares
// what is left), role, kind: "text", "tick", "chip" or "date", colour}; a chip's colour is
// its row's "tone" ("red", "green", else orange).
// Rows without a control of their own are a desktop table's for the keys: Tab enters the
// table on its current row (the first when none) and leaves it for the next control; Up,
// Down, Home, End move the current row and select it alone, with Shift they extend the
// selection, with Ctrl they leave it as it is; Space and Ctrl+Space take the current row
// in or out; the Menu key and Shift+F10 open its menu; Return goes on to the sheet's or
// the window's default action. A click makes the row current too. Rows with tick boxes
// are walked by Tab box by box, and the Menu key and Shift+F10 on a box open its row's menu.
Rectangle {
    id: table
    required property QtObject sheet
    property var columns: []
    property string emptyText: ""
    property string menuTitle: "Show in Music"
    readonly property alias list: rows
    readonly property bool keyedRows: !columns.some(c => c.kind === "tick")
    // The current row came by a key (Tab, an arrow): it shows the focus ring. A click
    // makes a row current without one.
    property bool byKeys: false

    readonly property real fixedWidth: {
        let sum = 0
        for (const c of columns)
            sum += c.width
        return sum
    }
    readonly property int flexibleCount: {
        let n = 0
        for (const c of columns)
            if (c.width === 0)
                n++
        return n
    }
    readonly property real flexible: Math.max(60, (width - 16 - fixedWidth - 8 * (columns.length - 1)) / Math.max(1, flexibleCount))
    function widthOf(c) { return c.width === 0 ? flexible : c.width }

    radius: 12
    color: Qt.rgba(22 / 255, 22 / 255, 24 / 255, 0.6)
    border.color: Qt.rgba(42 / 255, 43 / 255, 47 / 255, 1)
    clip: true

    ThemedMenu {
        id: rowMenu
        property var targets: []
        ThemedMenuItem {
            objectName: "rowMenuShow"
            text: table.menuTitle
            enabled: rowMenu.targets.length === 1
            onTriggered: table.sheet.showInMusic(rowMenu.targets[0])
        }
    }

    Row {
        id: heads
        x: 8
        height: 28
        spacing: 8
        Repeater {
            model: table.columns
            delegate: AbstractButton {
                id: head
                required property var modelData
                readonly property bool sorted: modelData.sort !== "" && table.sheet.sortColumn === modelData.sort
                objectName: "head:" + modelData.title
                width: table.widthOf(modelData)
                height: 28
                enabled: modelData.sort !== ""
                hoverEnabled: true
                Accessible.name: modelData.title
                onClicked: table.sheet.sortByHeader(modelData.sort)
                background: null
                contentItem: Row {
                    spacing: 2
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: head.modelData.title
                        color: head.sorted || head.hovered ? Theme.text : Theme.textTertiary
                        font.pixelSize: 11
                        font.bold: true
                    }
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: head.sorted
                        name: table.sheet.ascending ? "chevron.up" : "chevron.down"
                        size: 10
                        color: Theme.textSecondary
                    }
                }
            }
        }
    }
    Rectangle { anchors.top: heads.bottom; width: parent.width; height: 1; color: Theme.alpha("white", 0.06) }

    ListView {
        id: rows
        objectName: "careRows"
        anchors.top: heads.bottom
        anchors.topMargin: 1
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: table.sheet.rows
        reuseItems: true
        cacheBuffer: 0 // rows made as they come into view: a new list never finds one half made
        ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AsNeeded }
        activeFocusOnTab: table.keyedRows && count > 0
        keyNavigationEnabled: false
        // The list's current item holds the focus inside it: the sheet's current row, or
        // the first when it has none (made current, not chosen).
        onActiveFocusChanged: {
            if (!activeFocus || !table.keyedRows)
                return
            if (table.sheet.currentRow < 0)
                table.sheet.moveCurrent(0, "focus")
            if (currentIndex !== table.sheet.currentRow)
                table.focusRow(false)
            else if (currentItem)
                currentItem.forceActiveFocus(Qt.OtherFocusReason)
        }
        Connections {
            target: table.sheet
            // The rows sorted, added or taken away under the focus: it stays on its row.
            function onChanged() {
                if (rows.activeFocus && table.keyedRows && table.sheet.currentRow >= 0
                        && rows.currentIndex !== table.sheet.currentRow)
                    table.focusRow(false)
            }
        }
        Keys.onPressed: (event) => table.key(event)
        delegate: Rectangle {
            id: line
            required property var model
            required property int index
            // The ring shows round the focused row when a key brought the focus here.
            readonly property bool visualFocus: activeFocus && (table.byKeys || FocusRings.byKeyboard)
            objectName: "row:" + model.key
            width: rows.width
            height: 26
            color: model.selected ? Theme.alpha(Theme.blue, 0.32)
                 : index % 2 === 1 ? Theme.alpha("white", 0.025) : "transparent"
            Accessible.role: Accessible.Row
            Accessible.name: model.title ?? ""
            Accessible.selected: model.selected === true
            // A row walked box by box: the Menu key and Shift+F10 on its tick box open its menu.
            Keys.onPressed: (event) => {
                if (!table.keyedRows && FocusRings.asksForMenu(event.key, event.modifiers)) {
                    event.accepted = true
                    table.showRowMenu(line)
                }
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (mouse) => {
                    if (mouse.button === Qt.RightButton) {
                        rowMenu.targets = table.sheet.menuTargets(line.model.key)
                        rowMenu.popup()
                        return
                    }
                    table.sheet.select(line.model.key, (mouse.modifiers & Qt.ControlModifier) !== 0,
                                       (mouse.modifiers & Qt.ShiftModifier) !== 0)
                }
                // The pressed row takes the focus, without a ring and where it lies (the
                // list does not scroll under the pointer), so the keys go on from it.
                onPressed: (mouse) => {
                    if (mouse.button !== Qt.LeftButton || !table.keyedRows)
                        return
                    table.byKeys = false
                    rows.currentIndex = line.index
                    table.sheet.moveCurrent(line.index, "focus")
                    line.forceActiveFocus(Qt.MouseFocusReason)
                }
                onDoubleClicked: (mouse) => {
                    if (mouse.button === Qt.LeftButton)
                        table.sheet.showInMusic(line.model.key)
                }
            }
            Row {
                x: 8
                height: parent.height
                spacing: 8
                Repeater {
                    model: table.columns
                    // Each cell makes only the item of its kind.
                    delegate: Loader {
                        id: cell
                        required property var modelData
                        readonly property var value: line.model[modelData.role]
                        width: table.widthOf(modelData)
                        height: line.height
                        sourceComponent: modelData.kind === "tick" ? tickCell
                                       : modelData.kind === "chip" ? chipCell : textCell
                        Component {
                            id: textCell
                            Text {
                                textFormat: Text.PlainText
                                verticalAlignment: Text.AlignVCenter
                                text: cell.value ?? ""
                                color: cell.modelData.colour ?? Theme.text
                                font.pixelSize: 12
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        Component {
                            id: tickCell
                            Item {
                                ThemedCheckBox {
                                    objectName: "tick"
                                    anchors.centerIn: parent
                                    checked: cell.value === true
                                    // The playing song cannot be ticked; ticked before it
                                    // played, it can still be unticked.
                                    enabled: !line.model.playing || checked
                                    help: !line.model.playing ? ""
                                          : checked ? "Playing now: the delete skips it" : "Playing now: skip it first"
                                    onToggled: table.sheet.setTicked(line.model.key, checked)
                                }
                            }
                        }
                        Component {
                            id: chipCell
                            Item {
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: chipText.implicitWidth + 14
                                    height: chipText.implicitHeight + 2
                                    radius: height / 2
                                    color: Theme.alpha(chipText.color, 0.14)
                                    Text {
                                        id: chipText
                                        textFormat: Text.PlainText
                                        anchors.centerIn: parent
                                        text: cell.value ?? ""
                                        color: line.model.tone === "red" ? Theme.red : line.model.tone === "green" ? Theme.green : Theme.orange
                                        font.pixelSize: 11
                                        font.weight: Font.DemiBold
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The sheet's current row becomes the list's, scrolled into view, and takes the focus.
    function focusRow(byKey) {
        const row = sheet.currentRow
        if (row < 0 || row >= rows.count)
            return
        if (byKey)
            byKeys = true
        rows.positionViewAtIndex(row, ListView.Contain)
        rows.currentIndex = row
        if (rows.currentItem) {
            rows.currentItem.forceActiveFocus(byKey ? Qt.TabFocusReason : Qt.OtherFocusReason)
            FocusRings.reveal(rows.currentItem)
        }
    }
    // The keys of the table, from its current row (or the list, when the row gave up the
    // focus); the keys it leaves go on to the sheet and the window.
    function key(event) {
        if (!keyedRows || rows.count === 0)
            return
        const shift = (event.modifiers & Qt.ShiftModifier) !== 0
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
        const alt = (event.modifiers & Qt.AltModifier) !== 0
        const at = Math.max(0, sheet.currentRow)
        let to = -1
        switch (event.key) {
        case Qt.Key_Up: to = Math.max(0, at - 1); break
        case Qt.Key_Down: to = sheet.currentRow < 0 ? 0 : at + 1; break
        case Qt.Key_Home: to = 0; break
        case Qt.Key_End: to = rows.count - 1; break
        }
        if (to >= 0 && !alt) {
            sheet.moveCurrent(Math.min(to, rows.count - 1), shift ? "extend" : ctrl ? "focus" : "select")
            focusRow(true)
            event.accepted = true
            return
        }
        if (event.key === Qt.Key_Space && !shift && !alt) {
            if (!event.isAutoRepeat)
                sheet.toggleCurrent()
            byKeys = true
            event.accepted = true
            return
        }
        // The menu gives the focus back to the row when it closes (FocusReturn sees to it).
        if (FocusRings.asksForMenu(event.key, event.modifiers) && rows.currentItem && sheet.currentRow >= 0) {
            showRowMenu(rows.currentItem)
            event.accepted = true
        }
    }
    // The row's menu by the keys, below the row.
    function showRowMenu(line) {
        const p = line.mapToItem(table, 24, line.height)
        rowMenu.targets = sheet.menuTargets(line.model.key)
        rowMenu.popup(p.x, p.y)
    }

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: rows.count === 0 && table.emptyText !== ""
        text: table.emptyText
        color: Theme.textTertiary
        font.pixelSize: 13
    }
}
