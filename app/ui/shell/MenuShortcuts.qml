import QtQuick
import Tavorin.Ui

// The app's keys: one Shortcut for each item of the application's menus, and Close, Undo
// and Redo, made once with the main window and kept while the app runs. Every key belongs to
// the app, not to a window: it works from each of the app's windows, over a sheet and with a
// popover or menu open, as the menus promise. A text field keeps its own editing keys: an
// editable one takes Undo and Redo for its text, and no other key here is one of them.
// No window holds one of these keys itself.
//
// Each key is held by exactly one Shortcut at every moment. The menus' shape never changes
// while the app runs, so the Instantiators count menus and items, and each Shortcut reads
// its entry by position: a change of the menus (loading, a song change, a rating) updates
// enabled states in place. Shortcuts made anew on each change would be added before the
// old ones went, and of two Shortcuts holding the pressed key Qt runs neither.
Item {
    id: keys
    required property MenuCommands commands
    required property MainViewState mainState

    Instantiator {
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

    // Ctrl+W closes the window in front with what is open in it: a popover or menu closes
    // with it, and a sheet that asks for a decision is cancelled, as Escape cancels it. The
    // main window stays: the app goes on in it.
    Shortcut {
        sequences: [StandardKey.Close]
        context: Qt.ApplicationShortcut
        onActivated: keys.commands.closeWindowInFront(keys.Window.window)
    }
    // The model's edits (ratings, tags, Get Info), stepped from whichever window is in front.
    Shortcut {
        sequences: [StandardKey.Undo]
        context: Qt.ApplicationShortcut
        onActivated: keys.mainState.undo()
    }
    Shortcut {
        sequences: [StandardKey.Redo]
        context: Qt.ApplicationShortcut
        onActivated: keys.mainState.redo()
    }
}
