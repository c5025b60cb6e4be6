import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A context or button menu in the window's dark look. It is as wide as its widest item
// (title, shortcut and check mark), so no menu cuts its own items short, up to the width
// of its window less a margin on each side: there a longer title (a user's name, say) ends
// in "…". While it is open the window under it takes no clicks: a click outside only
// closes the menu. Its submenus open and close as the pointer moves over its items.
// Opening it hides the window's tooltip. It never outlives its place: it closes when the
// control it was opened at goes from view, and when its window is closed, hidden or sent
// to the taskbar.
// Opened by a key (the Menu key, Space on a pill), it shows its first item chosen, as the
// desktop's menus do; a menu of values to choose from (a pill's, a setting's) shows the
// item of the value it holds now (its `current` item), as a combo box does, so Return
// there keeps the value. Opened by the pointer, none. Up and Down go round its items: Up
// from the first (or from none) to the last, Down from the last to the first.
Menu {
    id: menu
    padding: 5
    // The menu a submenu opens from stays open to the pointer, as the desktop's menus do:
    // moved onto another of its items, the open submenu closes and that item's own opens.
    // A submenu's parent is the item that opens it.
    readonly property bool isSubMenu: parent !== null && parent.subMenu === menu
    modal: !isSubMenu
    dim: false
    delegate: ThemedMenuItem {}
    // The Basic menu's list, with the app's scroll indicator (see ThemedScrollIndicator).
    contentItem: ListView {
        id: list
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: Window.window
                        ? contentHeight + menu.topPadding + menu.bottomPadding > Window.window.height
                        : false
        clip: true
        // Follows the menu's (set, not bound: the item the menu chooses takes the focus, and
        // the list holding the focus answers that by choosing it again).
        currentIndex: -1
        ScrollIndicator.vertical: ThemedScrollIndicator {}
        // The list holds the keys while no item is chosen, so Up reaches the menu's own
        // round from there too. It draws no focus ring: the chosen item shows itself.
        focus: true
        readonly property bool visualFocus: false
        Keys.onPressed: (event) => {
            if ((event.key === Qt.Key_Up || event.key === Qt.Key_Down) && event.modifiers === Qt.NoModifier) {
                event.accepted = true
                menu.step(event.key === Qt.Key_Down ? 1 : -1)
            }
        }
    }
    onCurrentIndexChanged: list.currentIndex = currentIndex
    // A tooltip of the control that opened the menu would sit under it.
    onAboutToShow: Tips.hide()
    // A submenu opened by a key comes with its first item chosen (Right, Return or Space on
    // the item that opens it): a submenu of values moves on to the one held now.
    onOpened: {
        if (!LastPress.byKey())
            return
        const held = currentChoice()
        if (held >= 0)
            currentIndex = held
        else if (currentIndex < 0)
            menu.step(1)
    }

    // The usable item that stands for the value the menu's choice holds now, or -1.
    function currentChoice() {
        for (let i = 0; i < count; ++i) {
            if (usable(i) && itemAt(i).current === true)
                return i
        }
        return -1
    }

    // Whether the item at that index can be chosen: an item (no separator), shown and
    // enabled.
    function usable(i) {
        const item = itemAt(i)
        return item !== null && item.activeFocusOnTab && item.enabled && item.visible
    }
    // Chooses the next usable item that way, going round past either end.
    function step(by) {
        const n = count
        const from = currentIndex >= 0 ? currentIndex : by > 0 ? -1 : n
        for (let k = 1; k <= n; ++k) {
            const i = ((from + by * k) % n + n) % n
            if (usable(i)) {
                currentIndex = i
                return
            }
        }
    }

    Connections {
        target: menu.parent
        function onVisibleChanged() {
            if (menu.visible && menu.parent && !menu.parent.visible)
                menu.close()
        }
    }
    Connections {
        target: menu.parent ? menu.parent.Window.window : null
        function onVisibilityChanged(visibility) {
            if (visibility === Window.Hidden || visibility === Window.Minimized)
                menu.close()
        }
    }

    // Read through `count` and each item's implicit width, so the width follows items
    // added later (instantiated menus) and titles that change.
    readonly property real widestItem: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest
    }
    readonly property real widthLimit: {
        const shown = parent ? parent.Window.width : 0
        return shown > 0 ? Math.max(180, shown - 2 * 8) : Infinity
    }
    implicitWidth: Math.min(widthLimit, Math.max(180, widestItem + leftPadding + rightPadding))

    background: Rectangle {
        implicitWidth: 180
        radius: 8
        color: "#2a2b30"
        border.color: Theme.controlBorder
        border.width: 1
    }
}
