import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The folded left column: the playing song's cover, a chevron that unfolds the column,
// and the covers of Up Next.
Item {
    id: strip
    required property QtObject appModel
    signal expand()

    objectName: "collapsedColumn"
    implicitWidth: 70

    CollapsedColumnModel { id: column; appModel: strip.appModel }

    Column {
        anchors.fill: parent
        spacing: 12

        AbstractButton {
            id: cover
            objectName: "collapsedCover"
            width: 70
            height: 70
            hoverEnabled: true
            HoverHelp { text: column.coverTip; hovered: cover.hovered }
            onClicked: strip.expand()
            background: null
            contentItem: Item {
                ArtworkPlaceholder {
                    anchors.fill: parent
                    visible: !art.visible
                    text: column.coverText
                    cornerRadius: 8
                }
                Image {
                    id: art
                    anchors.fill: parent
                    visible: status === Image.Ready && strip.appModel.artwork.toString() !== ""
                    source: strip.appModel.artwork
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
            }
            ContextTap {
                onMenuRequested: (position) => {
                    songMenu.forCover = true
                    songMenu.songID = column.playingID
                    songMenu.show(column.columnMenu, cover, position.x, position.y)
                }
            }
        }

        AbstractButton {
            id: chevron
            objectName: "expandColumn"
            width: 70
            height: 28
            hoverEnabled: true
            HoverHelp { text: "Show the song and Up Next column (Ctrl+Shift+S)"; hovered: chevron.hovered }
            background: Rectangle { radius: 8; color: chevron.hovered ? Theme.alpha("white", 0.06) : "transparent" }
            contentItem: SymbolIcon { name: "chevron.right"; size: 12; font.bold: true; color: Theme.textSecondary }
            onClicked: strip.expand()
        }

        ListView {
            id: list
            objectName: "collapsedList"
            cacheBuffer: 0 // rows made as they come into view
            width: 70
            height: parent.height - y
            clip: true
            spacing: 8
            topMargin: 2
            bottomMargin: 2
            boundsBehavior: Flickable.StopAtBounds
            model: column.songs
            delegate: AbstractButton {
                id: thumb
                required property var modelData
                x: 9
                width: 52
                height: 52
                hoverEnabled: true
                HoverHelp { text: thumb.modelData.tip; hovered: thumb.hovered }
                Component.onCompleted: column.requestArtwork(modelData.id)
                onClicked: column.select(modelData.id)
                background: null
                contentItem: Item {
                    ArtworkPlaceholder {
                        anchors.fill: parent
                        visible: thumb.modelData.artwork === ""
                        text: thumb.modelData.placeholder
                        cornerRadius: 8
                    }
                    Image {
                        anchors.fill: parent
                        visible: thumb.modelData.artwork !== ""
                        source: thumb.modelData.artwork
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: "transparent"
                        border.width: 2
                        border.color: thumb.modelData.selected ? Theme.blue : "transparent"
                    }
                }
                ContextTap {
                    onMenuRequested: (position) => {
                        songMenu.forCover = false
                        songMenu.songID = thumb.modelData.id
                        songMenu.show(column.coverMenu(thumb.modelData.id), thumb, position.x, position.y)
                    }
                }
            }
        }
    }

    // The song menus of the cover and the list, as the unfolded column offers them. Each
    // acts on the song it was opened for; the cover's closes when another song plays.
    SongMenu {
        id: songMenu
        objectName: "stripMenu"
        property bool forCover: false
        showing: forCover ? column.playingID : songID
        onChosen: (action) => Scenes.open(column.perform(action, songMenu.songID))
    }
}
