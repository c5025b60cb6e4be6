import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A labelled row whose value is a pop-up menu of `items` ({value, label}); the button shows
// the chosen item's label and the menu marks it; opened by a key, the menu starts on it.
SettingsRow {
    id: row
    property var items: []
    property var selection
    signal chosen(var value)

    readonly property string selectedLabel: {
        for (let i = 0; i < items.length; ++i) {
            if (items[i].value === selection)
                return items[i].label
        }
        return "\u2014"
    }

    SettingsButton {
        id: button
        objectName: "menuButton"
        text: row.selectedLabel + "  \u25BE"
        onClicked: menu.popup(this, 0, height + 2)
        // Down opens the menu too, as it opens a combo box.
        Keys.onDownPressed: (event) => {
            event.accepted = true
            menu.popup(button, 0, button.height + 2)
        }

        ThemedMenu {
            id: menu
            Instantiator {
                model: row.items
                delegate: ThemedMenuItem {
                    required property var modelData
                    current: modelData.value === row.selection
                    text: (current ? "\u2713 " : "\u2003") + modelData.label
                    onTriggered: if (modelData.value !== row.selection) row.chosen(modelData.value)
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
            }
        }
    }
}
