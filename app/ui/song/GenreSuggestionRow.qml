import QtQuick
import Tavorin.Ui

// Apple's genre of the song against the user's genres, with Change and Add.
Row {
    id: row
    required property var info
    signal change()
    signal add()

    objectName: "genreSuggestion"
    spacing: 6
    readonly property bool weak: info.weak === true

    SymbolIcon { anchors.verticalCenter: parent.verticalCenter; name: "globe"; size: 12; color: Theme.orange }
    Text { anchors.verticalCenter: parent.verticalCenter; text: "Apple:"; color: Theme.textSecondary; font.pixelSize: 12 }
    Text {
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        text: row.info.official || ""
        color: Theme.text
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Text {
        visible: row.info.ending === "none"
        anchors.verticalCenter: parent.verticalCenter
        text: "\u00B7 no close genre of yours"
        color: Theme.textTertiary
        font.pixelSize: 12
    }
    Text {
        textFormat: Text.PlainText
        visible: row.info.ending === "agrees"
        anchors.verticalCenter: parent.verticalCenter
        text: row.info.agreeText || ""
        color: Theme.green
        font.pixelSize: 12
    }
    Row {
        visible: row.info.ending === "suggest"
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Text { text: "\u00B7 yours:"; color: Theme.textSecondary; font.pixelSize: 12 }
        Text { textFormat: Text.PlainText; text: row.info.songGenre || ""; color: Theme.text; font.pixelSize: 12 }
        Text { text: "\u00B7 closest:"; color: Theme.textSecondary; font.pixelSize: 12 }
        Text {
            textFormat: Text.PlainText
            text: row.info.genre || ""
            color: row.weak ? Theme.textSecondary : Theme.orange
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Text {
            id: sureness
            textFormat: Text.PlainText
            text: row.info.sureness || ""
            color: Theme.textTertiary
            font.pixelSize: 12
            HoverHandler { id: surenessHover }
            HoverHelp { text: row.info.surenessHelp || ""; hovered: surenessHover.hovered }
        }
        PlainButton {
            objectName: "changeGenre"
            text: "Change"
            size: 12
            weight: Font.DemiBold
            help: row.info.changeHelp || ""
            opacity: row.weak ? 0.6 : 1
            onClicked: row.change()
        }
        Text { visible: row.info.showAdd === true; text: "/"; color: Theme.textTertiary; font.pixelSize: 12 }
        PlainButton {
            objectName: "addGenre"
            visible: row.info.showAdd === true
            text: "Add"
            size: 12
            weight: Font.DemiBold
            help: row.info.addHelp || ""
            opacity: row.weak ? 0.6 : 1
            onClicked: row.add()
        }
    }
}
