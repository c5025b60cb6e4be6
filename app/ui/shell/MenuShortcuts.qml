import QtQuick
import Tavorin.Ui

// The keys of the application's menus: one Shortcut for each item, made once with the main
// window and kept while the app runs. Every key belongs to the app, not to a window: it
// works from each of the app's windows, over a sheet and with a popover or menu open, as the
// menus promise (a text field keeps its own editing keys, which no menu key is).
//
// Each key is held by exactly one Shortcut at every moment. The menus' shape never changes
// while the app runs, so the Instantiators count menus and items, and each Shortcut reads
// its entry by position: a change of the menus (loading, a song change, a rating) updates
// enabled states in place. Shortcuts made anew on each change would be added before the
// old ones went, and of two Shortcuts holding the pressed key Qt runs neither.
Instantiator {
    id: keys
    required property MenuCommands commands

    model: keys.commands.menus.length
    delegate: Instantiator {
        id: menuKeys
        required property int index
        readonly property var items: keys.commands.menus[index]?.items ?? []

        model: menuKeys.items.length
        delegate: Shortcut {
            required property int index
            readonly property var entry: menuKeys.items[index] ?? ({})

            // Headers and separators have no keys, and an item's keys never change.
            sequences: entry.keys ?? []
            context: Qt.ApplicationShortcut
            enabled: entry.enabled ?? false
            onActivated: keys.commands.trigger(entry.id)
        }
    }
}
