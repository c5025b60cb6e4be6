import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The application's menus (Tavorin, View, Song, Library, Window, Help) behind one header
// button, as desktop apps with their own title bar keep them. Every item's shortcut works
// anywhere in the main window.
HeaderIcon {
    id: button
    required property MenuCommands commands

    objectName: "appMenuButton"
    symbol: "menubar.rectangle"
    help: "Menus: songs, library, view, window and help"
    // The menus are made on the first click: made with the window, while closed, their
    // hundred-odd items would only lengthen the start.
    property ThemedMenu menu: null
    onClicked: {
        if (!button.menu)
            button.menu = menuComponent.createObject(button)
        button.menu.popup(button, 0, button.height + 4)
    }

    Component {
        id: menuComponent
        ThemedMenu {
            id: top
            objectName: "appMenu"
            Instantiator {
                model: button.commands.menus
                delegate: ThemedMenu {
                    id: submenu
                    required property var modelData
                    title: modelData.title
                    Instantiator {
                        model: submenu.modelData.items
                        delegate: CommandMenuItem {
                            required property var modelData
                            entry: modelData
                            onChosen: (id) => button.commands.trigger(id)
                        }
                        onObjectAdded: (index, object) => submenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => submenu.removeItem(object)
                    }
                }
                onObjectAdded: (index, object) => top.insertMenu(index, object)
                onObjectRemoved: (index, object) => top.removeMenu(object)
            }
        }
    }

    // The shortcuts of every menu item, live whatever the menu shows.
    Repeater {
        model: {
            let all = []
            for (const menu of button.commands.menus)
                for (const item of menu.items)
                    if (item.kind === "item" && item.shortcut !== "")
                        all.push(item)
            return all
        }
        delegate: Item {
            id: holder
            required property var modelData
            Shortcut {
                sequence: holder.modelData.shortcut
                context: Qt.WindowShortcut
                enabled: holder.modelData.enabled
                onActivated: button.commands.trigger(holder.modelData.id)
            }
        }
    }
}
