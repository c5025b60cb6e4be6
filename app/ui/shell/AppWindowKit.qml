import QtQuick
import Tavorin.Ui

// What every window of the app carries besides the main one: the window's tooltip view,
// the notice of a folder or link the desktop could not open, and the shortcuts of the app's menus, which work from any of its windows as they do from
// the main window (Quit, which the main window's menus hold for every window, aside). Put
// it last in the window, so the tooltips lie above the content.
Item {
    id: kit
    anchors.fill: parent
    z: 1000

    // Sequences the window handles itself; the menus' shortcut for them is left out here.
    property var ownSequences: []

    HelpTipView {}
    // A folder or link of this window that the desktop has no program for is told here.
    OpenFailedNote { window: kit.Window.window }

    Repeater {
        model: {
            const commands = Scenes.commands
            let all = []
            if (!commands)
                return all
            for (const menu of commands.menus)
                for (const item of menu.items) {
                    if (item.kind !== "item" || item.id === "quit")
                        continue
                    const keys = item.keys.filter(key => kit.ownSequences.indexOf(key) < 0)
                    if (keys.length > 0)
                        all.push({ id: item.id, enabled: item.enabled, keys: keys })
                }
            return all
        }
        delegate: Item {
            id: holder
            required property var modelData
            Shortcut {
                sequences: holder.modelData.keys
                context: Qt.WindowShortcut
                enabled: holder.modelData.enabled
                onActivated: Scenes.commands.trigger(holder.modelData.id)
            }
        }
    }
}
