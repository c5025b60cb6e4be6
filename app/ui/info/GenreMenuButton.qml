import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The chevron beside a Genre field: a menu of the palette's genres; picking one reports it.
AbstractButton {
    id: button
    property var genres: []
    signal picked(string genre)

    implicitWidth: 20
    implicitHeight: 22
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: "Pick one of your genres"
    HoverHelp { text: "Pick one of your genres"; hovered: button.hovered }
    onClicked: menu.popup(button, 0, button.height)
    background: null
    contentItem: SymbolIcon {
        name: "chevron.down"
        size: 12
        color: button.hovered ? Theme.text : Theme.textSecondary
    }

    ThemedMenu {
        id: menu
        objectName: "genreMenu"
        Instantiator {
            model: button.genres
            delegate: ThemedMenuItem {
                required property string modelData
                text: modelData
                onTriggered: button.picked(modelData)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
