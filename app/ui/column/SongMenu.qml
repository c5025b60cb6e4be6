import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A context menu built from a helper's entries ({action, text, enabled}; "-" is a
// separator). `chosen` reports the action of the item picked.
ThemedMenu {
    id: menu
    signal chosen(string action)

    Component {
        id: itemComponent
        ThemedMenuItem {
            property string entryAction
            objectName: "menu:" + entryAction
            onTriggered: menu.chosen(entryAction)
        }
    }
    Component {
        id: separatorComponent
        ThemedMenuSeparator {}
    }
    function fill(entries) {
        while (menu.count > 0) {
            const old = menu.takeItem(0)
            if (old)
                old.destroy()
        }
        for (const e of entries) {
            if (e.action === "-")
                menu.addItem(separatorComponent.createObject(null))
            else
                menu.addItem(itemComponent.createObject(null, {text: e.text, entryAction: e.action, enabled: e.enabled}))
        }
    }
    // Fills the menu and opens it at the pointer, or at a point of `target`.
    function show(entries, target, x, y) {
        fill(entries)
        if (target)
            menu.popup(target, x, y)
        else
            menu.popup()
    }
}
