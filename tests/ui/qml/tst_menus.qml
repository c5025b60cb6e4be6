import QtQuick
import QtTest
import Tavorin.Ui

// Menus that list names: a menu is as wide as its longest title up to its window's width,
// where a longer title ends in "…"; short titles keep the menu at its own width. Menus
// with submenus: the open submenu follows the pointer over the menu's items.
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
    }
}
