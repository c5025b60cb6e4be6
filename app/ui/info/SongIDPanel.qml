import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The catalogue identity panel: how the song was matched, to what, its ISRC and catalogue
// ID, and its two actions (open the catalogue song, look the song up again).
Column {
    id: panel
    required property QtObject appModel
    required property string songID
    readonly property SongIDInfo info: idInfo
    property real labelColumn: 84

    spacing: 4

    SongIDInfo {
        id: idInfo
        appModel: panel.appModel
        songID: panel.songID
    }

    // Inline components see no ids of this file: the widths come in as properties.
    component FactRow: Row {
        id: fact
        property string label
        property string value
        property string name
        property real labelWidth: 84
        property real valueWidth: 300
        spacing: 10
        FormLabel { column: fact.labelWidth; text: fact.label; font.pixelSize: 11 }
        TextEdit {
            objectName: fact.name
            width: fact.valueWidth
            text: fact.value
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: Theme.textSecondary
            selectionColor: Theme.alpha(Theme.blue, 0.6)
            font.pixelSize: 11
        }
    }

    FactRow { label: "Apple Music"; value: idInfo.statusText; name: "idStatus"; labelWidth: panel.labelColumn; valueWidth: panel.width - panel.labelColumn - 10 }
    FactRow { label: "ISRC"; value: idInfo.isrc; name: "idIsrc"; visible: idInfo.isrc !== ""; labelWidth: panel.labelColumn; valueWidth: panel.width - panel.labelColumn - 10 }
    FactRow { label: "Catalogue ID"; value: idInfo.catalogID; name: "idCatalogID"; visible: idInfo.catalogID !== ""; labelWidth: panel.labelColumn; valueWidth: panel.width - panel.labelColumn - 10 }
    Row {
        id: idButtons
        spacing: 10
        // While the pointer rests over the buttons, they keep their places: a look-up that
        // finds the song brings Open in Apple Music before the look-up button and changes
        // its title, which would move it from under the pointer. Open waits (or, gone,
        // keeps its room unseen); the look-up button keeps its width.
        HoverHandler { id: buttonsPointer }
        BarPin { id: pin; pointer: buttonsPointer }
        property bool openRoom
        Binding on openRoom {
            when: !pin.holding
            value: idInfo.link.toString() !== ""
            restoreMode: Binding.RestoreNone
        }
        property real rematchWidth
        Binding on rematchWidth {
            when: !pin.holding
            value: rematchButton.implicitWidth
            restoreMode: Binding.RestoreNone
        }
        Item { width: panel.labelColumn; height: 1 }
        Row {
            spacing: 8
            GlassButton {
                objectName: "idOpen"
                visible: idButtons.openRoom
                opacity: idInfo.link.toString() !== "" ? 1 : 0
                enabled: idInfo.link.toString() !== ""
                text: "Open in Apple Music"
                onClicked: idInfo.openLink()
            }
            GlassButton {
                id: rematchButton
                objectName: "idRematch"
                width: idButtons.rematchWidth
                onWidthChanged: clip = width < implicitWidth
                onImplicitWidthChanged: clip = width < implicitWidth
                text: idInfo.buttonTitle
                enabled: idInfo.buttonEnabled
                help: "Look this song up in Apple Music again"
                onClicked: idInfo.rematch()
            }
        }
    }
}
