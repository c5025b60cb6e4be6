import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The application's menus (Tavorin, View, Song, Library, Window, Help) behind one header
// button, as desktop apps with their own title bar keep them. The items' keys are the
// app's own (MenuShortcuts): they work from every window of the app.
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

    // The menus' shape (how many menus, how many items in each) never changes while the app
    // runs, so the Instantiators count items and each item reads its entry by position:
    // a change of enabled or checked states then updates the items in place, and a menu the
    // person has open stays open when a song starts or the library finishes loading.
    Component {
        id: menuComponent
        ThemedMenu {
            id: top
            objectName: "appMenu"
            Instantiator {
                model: button.commands.menus.length
                delegate: ThemedMenu {
                    id: submenu
                    required property int index
                    readonly property var menuData: button.commands.menus[index] ?? ({})
                    title: menuData.title ?? ""
                    Instantiator {
                        model: (submenu.menuData.items ?? []).length
                        delegate: CommandMenuItem {
                            required property int index
                            entry: (submenu.menuData.items ?? [])[index] ?? ({})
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
}
