import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The song actions of one pick, read afresh each time the menu opens, so it follows the
// pin, the queue, Apple Music access and the library adds. Opened from the keyboard for a
// card or row (`focusBack`, its place in the results), it gives the focus back when it closes.
ThemedMenu {
    id: menu
    required property GuruDiscoverView view
    property string songID: ""
    property var entries: []
    property Item focusBack: null

    objectName: "songActions"
    onAboutToShow: entries = view.menuItems(songID)
    onAboutToHide: Qt.callLater(() => { if (!menu.visible) menu.entries = [] })
    onClosed: {
        const back = focusBack
        focusBack = null
        if (back)
            back.space.focusBack(back, back.index)
    }

    Instantiator {
        model: menu.entries
        delegate: MenuItemOrSeparator {
            required property var modelData
            objectName: "action:" + (modelData.action ?? "")
            entry: modelData.separator ? ({}) : modelData
            onChosen: (action) => menu.view.runAction(action, menu.songID)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
