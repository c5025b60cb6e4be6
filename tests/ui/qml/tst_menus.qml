import QtQuick
import QtTest
import Tavorin.Ui

// Menus that list names: a menu is as wide as its longest title up to its window's width,
// where a longer title ends in "…"; short titles keep the menu at its own width. Menus
// with submenus: the open submenu follows the pointer over the menu's items. A menu opened
// by a key shows its first item chosen (a pill's menu of values the value it holds, so
// Return keeps it), one opened by the pointer none; Up and Down go
// round its items; an item's help shows as the window's tooltip while it is chosen, beside
// the menu and never over its items.
Item {
    id: root
    width: 600
    height: 300

    Component {
        id: menuOf
        ThemedMenu {
            property alias firstTitle: entry.text
            ThemedMenuItem { id: entry }
            ThemedMenuItem { text: "Rock" }
        }
    }

    // A menu of submenus and a plain item, as the menu button's and the cover's menus are.
    Component {
        id: cascadeOf
        ThemedMenu {
            readonly property alias first: firstMenu
            readonly property alias second: secondMenu
            ThemedMenu {
                id: firstMenu
                title: "View"
                ThemedMenuItem { text: "Animate Background" }
                ThemedMenuItem { text: "Mini Player" }
            }
            ThemedMenu {
                id: secondMenu
                title: "Song"
                ThemedMenuItem { text: "Next Song" }
                ThemedMenuItem { text: "Restart" }
            }
            ThemedMenuItem { text: "Hide Guru Button" }
        }
    }

    // A pill of values to choose from, the value held in `value`: a separator to step over.
    Component {
        id: choicePillOf
        PillMenu {
            id: choice
            property int value: 25
            symbol: "number"
            title: choice.value + " songs"
            ThemedMenuItem { text: "Any length"; current: choice.value === 0; onTriggered: choice.value = 0 }
            ThemedMenuSeparator {}
            ThemedMenuItem { text: "10 songs"; current: choice.value === 10; onTriggered: choice.value = 10 }
            ThemedMenuItem { text: "25 songs"; current: choice.value === 25; onTriggered: choice.value = 25 }
            ThemedMenuItem { text: "50 songs"; current: choice.value === 50; onTriggered: choice.value = 50 }
        }
    }

    // A song's menu, opened at a control by the Menu key or by a right-click: a separator
    // and a disabled item to step over, the last item with its help.
    readonly property string skipHelp: "Rates the song 1★ (X - delete?) and skips it; Library › Delete 1★ Songs… deletes them later"
    Rectangle {
        id: opener
        x: 20
        y: 20
        width: 120
        height: 30
        color: "grey"
        Keys.onPressed: (event) => {
            if (FocusRings.asksForMenu(event.key, event.modifiers)) {
                event.accepted = true
                songMenu.show(root.songEntries, opener, 0, opener.height + 2)
            }
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: (mouse) => songMenu.show(root.songEntries, opener, mouse.x, mouse.y)
        }
    }
    readonly property var songEntries: [
        { action: "info", text: "Get Song Info", enabled: true, help: "" },
        { action: "-", text: "", enabled: false, help: "" },
        { action: "skip", text: "Skip", enabled: true, help: "" },
        { action: "restOfAlbum", text: "Play Rest of Album Next", enabled: false, help: "" },
        { action: "oneStarSkip", text: "1★ & Skip", enabled: true, help: root.skipHelp }
    ]
    SongMenu { id: songMenu }
    // A menu whose every item has its help, a short one and one that wraps.
    readonly property var helpEntries: [
        { action: "info", text: "Get Song Info", enabled: true, help: "Opens the song's info" },
        { action: "-", text: "", enabled: false, help: "" },
        { action: "skip", text: "Skip", enabled: true, help: "Skips to the next song" },
        { action: "oneStarSkip", text: "1★ & Skip", enabled: true, help: root.skipHelp },
        { action: "restOfAlbum", text: "Play Rest of Album Next", enabled: true, help: "Plays the album's next songs after this one" }
    ]
    SongMenu { id: helpMenu }
    HelpTipView { id: tipView }

    function longName(length) {
        let name = ""
        while (name.length < length)
            name += "Slow burning midnight drive "
        return name.slice(0, length).trim()
    }

    TestCase {
        name: "Menus"
        when: windowShown

        function init() { failOnWarning(/.?/) }
        // A test that failed half way leaves no menu open for the next.
        function cleanup() {
            songMenu.close()
            helpMenu.close()
        }

        function test_widthFollowsTheLongestTitle_data() {
            return [
                { tag: "short names", title: "Dreamy", cut: false },
                { tag: "a 300-character name", title: root.longName(300), cut: true },
            ]
        }
        function test_widthFollowsTheLongestTitle(data) {
            const menu = createTemporaryObject(menuOf, root, { firstTitle: data.title })
            verify(menu)
            menu.popup(root, 20, 20)
            tryCompare(menu, "opened", true)
            const item = menu.itemAt(0)
            verify(item)
            tryVerify(() => menu.width > 0 && item.width > 0)
            // Inside the window, with room at its sides.
            verify(menu.width <= root.Window.width - 16, "menu " + menu.width + " wide in a window of " + root.Window.width)
            verify(menu.x >= 0 && menu.x + menu.width <= root.Window.width, "menu from " + menu.x + " to " + (menu.x + menu.width))
            compare(item.contentItem.truncated, data.cut)
            // The title takes the item's whole width, less its paddings.
            verify(item.contentItem.width >= item.width - item.leftPadding - item.rightPadding - 1)
            menu.close()
            tryCompare(menu, "visible", false)
        }

        // With one submenu open, the pointer moved onto another submenu's item opens that
        // one in its place, and moved onto a plain item closes it, as the desktop's menus do;
        // back on the item of the open submenu, the pointer keeps it open.
        function test_submenusFollowThePointer() {
            const menu = createTemporaryObject(cascadeOf, root)
            verify(menu)
            menu.popup(root, 20, 20)
            tryCompare(menu, "opened", true)
            const view = menu.itemAt(0), song = menu.itemAt(1), plain = menu.itemAt(2)
            verify(view && song && plain)
            tryVerify(() => plain.height > 0 && plain.y > song.y)
            const hover = (item) => {
                const at = item.mapToItem(root, item.width / 2, item.height / 2)
                mouseMove(root, at.x - 4, at.y)
                mouseMove(root, at.x, at.y)
            }
            hover(view)
            tryCompare(menu.first, "opened", true)
            hover(song)
            tryCompare(menu.second, "opened", true)
            tryCompare(menu.first, "visible", false)
            compare(menu.visible, true)
            hover(view)
            tryCompare(menu.first, "opened", true)
            tryCompare(menu.second, "visible", false)
            hover(plain)
            tryCompare(menu.first, "visible", false)
            compare(menu.second.visible, false)
            compare(menu.visible, true)
            menu.close()
            tryCompare(menu, "visible", false)
        }

        // Opened by the Menu key or Shift+F10, the first item is chosen; opened by a
        // right-click, none. Up and Down then step over the separator and the disabled item
        // and go round past either end: Up from the first item (or from none) to the last.
        function test_keysGoRoundTheMenu_data() {
            return [
                { tag: "Menu key", key: Qt.Key_Menu, modifiers: Qt.NoModifier, first: 0, ups: [4, 2, 0, 4], downs: [0, 2] },
                { tag: "Shift+F10", key: Qt.Key_F10, modifiers: Qt.ShiftModifier, first: 0, ups: [4], downs: [0, 2, 4, 0] },
                { tag: "right-click", key: 0, first: -1, ups: [4, 2], downs: [4, 0] },
                { tag: "right-click, Down first", key: 0, first: -1, ups: [], downs: [0, 2, 4, 0] },
            ]
        }
        function test_keysGoRoundTheMenu(data) {
            mouseMove(root, root.width - 5, root.height - 5)
            if (data.key !== 0) {
                opener.forceActiveFocus()
                keyClick(data.key, data.modifiers)
            } else {
                mouseClick(opener, 30, 10, Qt.RightButton)
            }
            tryCompare(songMenu, "opened", true)
            compare(songMenu.currentIndex, data.first)
            for (let i = 0; i < songMenu.count; ++i)
                compare(songMenu.itemAt(i).highlighted === true, i === data.first, "item " + i + " highlighted")
            for (const at of data.ups) {
                keyClick(Qt.Key_Up)
                compare(songMenu.currentIndex, at, "after Up")
                verify(songMenu.itemAt(at).highlighted)
            }
            for (const at of data.downs) {
                keyClick(Qt.Key_Down)
                compare(songMenu.currentIndex, at, "after Down")
                verify(songMenu.itemAt(at).highlighted)
            }
            keyClick(Qt.Key_Escape)
            tryCompare(songMenu, "visible", false)
        }

        // A pill's menu of values opened by a key starts on the value held, as a combo box
        // does: Return there closes it with the value kept, and Up and Down go on from it.
        function test_choiceMenuStartsOnTheValueHeld_data() {
            const rows = []
            for (const key of [{ name: "Space", code: Qt.Key_Space }, { name: "Return", code: Qt.Key_Return },
                               { name: "Down", code: Qt.Key_Down }]) {
                rows.push({ tag: key.name + ", the first value", key: key.code, value: 0, at: 0, down: 2 })
                rows.push({ tag: key.name + ", a middle value", key: key.code, value: 25, at: 3, down: 4 })
                rows.push({ tag: key.name + ", the last value", key: key.code, value: 50, at: 4, down: 0 })
            }
            return rows
        }
        function test_choiceMenuStartsOnTheValueHeld(data) {
            mouseMove(root, root.width - 5, root.height - 5)
            const pill = createTemporaryObject(choicePillOf, root, { x: 20, y: 20, value: data.value })
            verify(pill)
            const title = pill.title
            pill.forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key)
            tryCompare(pill.menu, "opened", true)
            compare(pill.menu.currentIndex, data.at)
            for (let i = 0; i < pill.menu.count; ++i)
                compare(pill.menu.itemAt(i).highlighted === true, i === data.at, "item " + i + " highlighted")
            keyClick(Qt.Key_Return)
            tryCompare(pill.menu, "visible", false)
            compare(pill.value, data.value)
            compare(pill.title, title)
            // Open again: the round goes on from the value held.
            pill.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryCompare(pill.menu, "opened", true)
            compare(pill.menu.currentIndex, data.at)
            keyClick(Qt.Key_Down)
            compare(pill.menu.currentIndex, data.down)
            keyClick(Qt.Key_Escape)
            tryCompare(pill.menu, "visible", false)
            compare(pill.value, data.value)
        }

        // The chosen item's help is the tooltip, whether the pointer or the keys chose it;
        // it shows whole inside the window, and goes with the menu.
        function test_itemHelpIsItsTooltip_data() {
            return [{ tag: "pointer" }, { tag: "keys" }]
        }
        function test_itemHelpIsItsTooltip(data) {
            mouseMove(root, root.width - 5, root.height - 5)
            if (data.tag === "keys") {
                opener.forceActiveFocus()
                keyClick(Qt.Key_Menu)
            } else {
                mouseClick(opener, 30, 10, Qt.RightButton)
            }
            tryCompare(songMenu, "opened", true)
            const skip = songMenu.itemAt(4)
            // Laid out: the last item below the first.
            tryVerify(() => skip.height > 0 && skip.y > songMenu.itemAt(0).y + songMenu.itemAt(0).height)
            if (data.tag === "keys") {
                keyClick(Qt.Key_Up)
                verify(skip.highlighted)
            } else {
                const at = skip.mapToItem(root, skip.width / 2, skip.height / 2)
                mouseMove(root, at.x - 4, at.y)
                mouseMove(root, at.x, at.y)
                tryVerify(() => skip.highlighted)
            }
            tryCompare(Tips, "shown", true)
            compare(Tips.text, root.skipHelp)
            compare(Tips.target, skip)
            const bubble = findChild(tipView, "helpTip")
            verify(bubble)
            tryVerify(() => bubble.visible && bubble.opacity === 1)
            const r = bubble.mapToItem(root.Window.contentItem, 0, 0)
            verify(r.x >= 0 && r.y >= 0 && r.x + bubble.width <= root.Window.width && r.y + bubble.height <= root.Window.height,
                   "tip at " + r.x + "," + r.y + " " + bubble.width + "x" + bubble.height)
            // The other items have none.
            keyClick(Qt.Key_Down)
            tryCompare(Tips, "shown", false)
            keyClick(Qt.Key_Escape)
            tryCompare(songMenu, "visible", false)
            compare(Tips.shown, false)
        }

        // Each item's tip stands beside the menu, clear of all its items, and wholly inside
        // the window: to the right of a menu with room there, to the left of one at the
        // window's right edge, and narrowed to the wider side where neither has room for it.
        function test_itemTipsStandBesideTheMenu_data() {
            return [
                { tag: "room on the right", x: 20, side: "right" },
                { tag: "at the right edge", x: root.width - 10, side: "left" },
                { tag: "no side room enough", x: 190, side: "right" },
            ]
        }
        function test_itemTipsStandBesideTheMenu(data) {
            // Opened as by a click: no item chosen until Down.
            mouseClick(root, root.width - 5, root.height - 5)
            helpMenu.show(root.helpEntries, root, data.x, 20)
            tryCompare(helpMenu, "opened", true)
            const last = helpMenu.itemAt(helpMenu.count - 1)
            tryVerify(() => last.height > 0 && last.y > helpMenu.itemAt(0).y + helpMenu.itemAt(0).height)
            const win = root.Window.contentItem
            const frame = helpMenu.contentItem.parent
            const bubble = findChild(tipView, "helpTip")
            verify(bubble)
            const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
            for (const i of [0, 2, 3, 4]) {
                keyClick(Qt.Key_Down)
                const item = helpMenu.itemAt(i)
                verify(item.highlighted, "item " + i + " chosen")
                tryVerify(() => Tips.shown && Tips.target === item)
                tryVerify(() => bubble.visible && bubble.opacity === 1)
                const menuRect = frame.mapToItem(win, 0, 0, frame.width, frame.height)
                const tip = bubble.mapToItem(win, 0, 0, bubble.width, bubble.height)
                const where = "item " + i + ": tip " + tip.x + "," + tip.y + " " + tip.width + "x" + tip.height
                        + ", menu " + menuRect.x + "," + menuRect.y + " " + menuRect.width + "x" + menuRect.height
                verify(!overlaps(tip, menuRect), where)
                verify(tip.x >= 0 && tip.y >= 0 && tip.x + tip.width <= win.width && tip.y + tip.height <= win.height, where)
                verify(data.side === "right" ? tip.x >= menuRect.x + menuRect.width : tip.x + tip.width <= menuRect.x, where)
                // Level with its item, where the window lets it be.
                const at = item.mapToItem(win, 0, 0)
                verify(tip.y <= at.y + item.height && tip.y + tip.height >= at.y, where)
            }
            keyClick(Qt.Key_Escape)
            tryCompare(helpMenu, "visible", false)
            compare(Tips.shown, false)
        }
    }
}
