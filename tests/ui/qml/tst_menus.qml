import QtQuick
import QtTest
import Tavorin.Ui

// Menus that list names: a menu is as wide as its longest title up to its window's width,
// where a longer title ends in "…"; short titles keep the menu at its own width.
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
    }
}
