import QtQuick
import Tavorin.Ui

// The round badges at the foot of a card's cover: one per source that found the song
// (the Last.fm one opens the song's Last.fm page), then the library badge of an owned song.
Row {
    id: badges
    property var sources: []
    property bool owned: false
    property int stars: 0
    property string libraryHelp: ""
    property string artist: ""
    property string title: ""
    spacing: 4

    Repeater {
        model: badges.sources
        delegate: Rectangle {
            id: badge
            required property var modelData
            width: 26
            height: 26
            radius: 13
            color: modelData.raw === "appleSimilar" ? Theme.alpha("white", 0.18) : Theme.alpha(modelData.colour, 0.7)
            border.width: 1
            border.color: Theme.alpha("white", 0.18)
            Text {
                anchors.centerIn: parent
                visible: badge.modelData.raw === "lastfm"
                text: "fm"
                color: "white"
                font.pixelSize: 10
                font.weight: Font.Black
                font.letterSpacing: -0.3
            }
            SymbolIcon {
                anchors.centerIn: parent
                visible: badge.modelData.raw !== "lastfm"
                name: ({ appleSimilar: "apple.logo", seedArtist: "person.fill", moreLike: "sparkles", library: "checkmark" })[badge.modelData.raw] ?? ""
                size: 10
                font.bold: true
                color: "white"
            }
            HoverHandler { id: hover; cursorShape: badge.modelData.raw === "lastfm" ? Qt.PointingHandCursor : Qt.ArrowCursor }
            HoverHelp { text: badge.modelData.help; hovered: hover.hovered }
            TapHandler {
                enabled: badge.modelData.raw === "lastfm"
                onTapped: LastFmLink.open(badges.artist, badges.title)
            }
        }
    }
    Rectangle {
        id: library
        visible: badges.owned
        height: 26
        width: Math.max(26, libraryRow.implicitWidth + (badges.stars > 0 ? 14 : 0))
        radius: 13
        color: Theme.alpha(Theme.green, 0.75)
        Row {
            id: libraryRow
            anchors.centerIn: parent
            spacing: 3
            SymbolIcon { name: "checkmark"; size: 10; font.bold: true; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                visible: badges.stars >= 1
                text: badges.stars + "★"
                color: "white"
                font.pixelSize: 10
                font.weight: Font.Black
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        HoverHandler { id: libraryHover }
        HoverHelp { text: badges.libraryHelp; hovered: libraryHover.hovered }
    }
}
