import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The shown song's tag pills (a click moves the song's mark), "Accept All" for two or more
// of Claude's suggestions, and an add menu per palette section. Dimmed and inert for a song
// outside the library.
FlowLayout {
    id: tags
    required property MiniPlayerView view
    spacing: 5
    lineSpacing: 5
    enabled: view.inLibrary
    opacity: enabled ? 1 : 0.45

    // A pill keeps its item while its mark moves, so a pill reached by Tab keeps the focus
    // through Space and Return.
    Repeater {
        model: tags.view.pillRows
        delegate: TriPill {
            required property var model
            objectName: "miniPill:" + model.key
            title: model.title
            pillState: model.state
            help: model.help
            compact: true
            maxWidth: tags.width
            onClicked: tags.view.togglePill(model.key, tags.view.songID)
        }
        // A pill that leaves the strip with the focus hands it to the pill now in its place
        // (the one before it when it was the last), as it held it.
        onItemRemoved: (index, item) => {
            if (!item || !item.activeFocus)
                return
            const next = itemAt(Math.min(index, count - 1))
            if (next)
                next.forceActiveFocus(item.visualFocus ? Qt.TabFocusReason : Qt.OtherFocusReason)
        }
    }
    PlainButton {
        objectName: "acceptAll"
        visible: tags.view.acceptAllKeys.length >= 2
        height: 24
        text: "Accept All"
        size: 11
        help: "Add all of Claude's suggestions (dashed pills) to this song's tags (Ctrl+Z undoes)"
        onClicked: tags.view.acceptAll(tags.view.songID)
    }
    Repeater {
        model: tags.view.addMenus
        delegate: AbstractButton {
            id: addButton
            required property var modelData
            objectName: "miniAdd:" + modelData.section
            height: 24
            implicitWidth: addLabel.implicitWidth + 8
            hoverEnabled: true
            onClicked: {
                addMenu.songID = tags.view.songID
                addMenu.entries = addButton.modelData.items.map((i) => ({ action: i.key, text: i.title, enabled: true }))
                addMenu.popup(addButton, 0, height)
            }
            HoverHelp { text: addButton.modelData.help; hovered: addButton.hovered }
            background: null
            contentItem: Text {
                id: addLabel
                textFormat: Text.PlainText
                text: addButton.modelData.title
                color: addButton.hovered ? Theme.text : Theme.textSecondary
                font.pixelSize: 11
                font.weight: Font.DemiBold
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
    // One add menu for every section, outside the buttons: the buttons are made again
    // whenever the song's tags change, and an open menu stays open through that. It offers
    // the names the song it was opened for lacks, so it closes when another song shows.
    MiniMenu {
        id: addMenu
        objectName: "addMenu"
        transientParent: tags.Window.window
        showing: tags.view.songID
        onChosen: (key) => tags.view.togglePill(key, addMenu.songID)
    }
}
