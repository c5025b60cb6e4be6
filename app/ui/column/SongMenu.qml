import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A context menu built from a helper's entries ({action, text, enabled, help}; "-" is a
// separator). An entry's help is its item's tooltip. `chosen` reports the action of the
// item picked.
//
// The menu of a song names it in `songID` as it opens, and the caller runs each pick for
// that song. `showing` is the song its place shows now: when another song takes its
// place, the menu closes, since its items were made for the song that was shown.
ThemedMenu {
    id: menu
    // The control the menu was opened at, if any.
    property Item target: null
    property string songID: ""
    property string showing: songID
    signal chosen(string action)

    onShowingChanged: if (visible && showing !== songID) close()

    Component {
        id: itemComponent
        ThemedMenuItem {
            property string entryAction
            objectName: "menu:" + entryAction
            // A view the action opens (Song Info) goes beside the control of the menu.
            onTriggered: {
                InfoViews.setMenuControl(menu.target)
                menu.chosen(entryAction)
                InfoViews.setMenuControl(null)
            }
        }
    }
    Component {
        id: separatorComponent
        ThemedMenuSeparator {}
    }
    // The items made for the entries shown. A menu is no item, so they are made without a
    // parent and belong to the script engine: held here, the garbage collector takes none
    // of them while the menu is open.
    property var madeItems: []
    function fill(entries) {
        while (menu.count > 0)
            menu.takeItem(0)
        for (const old of menu.madeItems)
            old.destroy()
        const made = entries.map((e) => e.action === "-"
            ? separatorComponent.createObject(null)
            : itemComponent.createObject(null, {text: e.text, entryAction: e.action, enabled: e.enabled,
                                                help: e.help ?? ""}))
        menu.madeItems = made
        for (const item of made)
            menu.addItem(item)
    }
    // Fills the menu and opens it at the pointer, or at a point of `target`.
    function show(entries, target, x, y) {
        fill(entries)
        menu.target = target ? target : null
        if (target)
            menu.popup(target, x, y)
        else
            menu.popup()
    }
}
