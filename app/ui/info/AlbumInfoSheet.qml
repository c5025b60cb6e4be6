import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The Album Info sheet: album, album artist, genre and year of a whole album, the songs
// that will change, and one save to all of them (Return); Cancel or Escape closes. Each
// showing starts afresh from the library. A failed save's reason shows whole in red; the
// sheet grows with it and scrolls where the window is too low for it.
Popup {
    id: sheet
    required property QtObject appModel
    property string songID: ""
    property bool shown: false
    readonly property AlbumInfoView view: loader.item ? loader.item.view : null

    signal dismissed()

    objectName: "albumInfo"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    // Never taller than the window: the content scrolls instead.
    height: parent ? Math.min(implicitHeight, parent.height - 16) : implicitHeight
    visible: shown
    closePolicy: Popup.CloseOnEscape

    // Inline components see no ids of this file: the view comes in as a property.
    component AlbumRow: Row {
        id: albumRow
        property string label
        property string field
        property AlbumInfoView view
        property real fieldWidth
        spacing: 10
        FormLabel { anchors.verticalCenter: parent.verticalCenter; text: albumRow.label }
        InfoField {
            objectName: "album:" + albumRow.field
            width: albumRow.fieldWidth
            text: albumRow.view ? (albumRow.view.fields[albumRow.field] ?? "") : ""
            placeholderText: albumRow.view ? (albumRow.view.placeholders[albumRow.field] ?? "") : ""
            onEdited: (t) => albumRow.view.setField(albumRow.field, t)
        }
    }
    onClosed: if (shown) dismissed()

    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }
    background: Rectangle {
        radius: 14
        color: Theme.panel
        border.color: Theme.panelBorder
    }

    contentItem: Loader {
        id: loader
        active: sheet.shown
        focus: true
        sourceComponent: Flickable {
            id: body
            readonly property alias view: albumView
            implicitWidth: 440
            implicitHeight: page.implicitHeight
            contentWidth: width
            contentHeight: page.implicitHeight
            clip: contentHeight > height
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThemedScrollBar { policy: body.contentHeight > body.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            // A reason that appears below the fold is brought into view with the buttons,
            // also once its lines are laid out.
            readonly property string reason: albumView.reason
            function showEnd() { contentY = Math.max(0, contentHeight - height) }
            onReasonChanged: if (reason !== "") Qt.callLater(showEnd)
            onContentHeightChanged: if (reason !== "") Qt.callLater(showEnd)
            focus: true
            Keys.onReturnPressed: albumView.save()
            Keys.onEnterPressed: albumView.save()
            Keys.onEscapePressed: albumView.cancel()

            AlbumInfoView {
                id: albumView
                appModel: sheet.appModel
                songID: sheet.songID
                onDismissRequested: sheet.dismissed()
            }

            Column {
                id: page
                width: 440
                padding: 16
                spacing: 12
                readonly property real inner: width - 2 * padding
                readonly property real controls: inner - 84 - 10

                Row {
                    spacing: 12
                    RowCoverView {
                        objectName: "albumCover"
                        anchors.verticalCenter: parent.verticalCenter
                        size: 52
                        radius: 8
                        source: albumView.cover
                        placeholder: albumView.coverText
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text { text: "Album Info"; color: Theme.text; font.pixelSize: 14; font.weight: Font.DemiBold }
                        Text { textFormat: Text.PlainText; objectName: "albumCount"; text: albumView.countText; color: Theme.textSecondary; font.pixelSize: 11 }
                    }
                }

                Column {
                    spacing: 6
                    AlbumRow { label: "Album"; field: "album"; view: albumView; fieldWidth: page.controls }
                    AlbumRow { label: "Album artist"; field: "albumArtist"; view: albumView; fieldWidth: page.controls }
                    Row {
                        spacing: 10
                        FormLabel { anchors.verticalCenter: parent.verticalCenter; text: "Genre" }
                        Row {
                            spacing: 4
                            InfoField {
                                objectName: "album:genre"
                                width: page.controls - genreMenu.width - 4
                                text: albumView.fields.genre ?? ""
                                placeholderText: albumView.placeholders.genre ?? ""
                                onEdited: (t) => albumView.setField("genre", t)
                            }
                            GenreMenuButton {
                                id: genreMenu
                                objectName: "albumGenreMenu"
                                anchors.verticalCenter: parent.verticalCenter
                                genres: albumView.genreMenu
                                onPicked: (g) => albumView.setField("genre", g)
                            }
                        }
                    }
                    AlbumRow { label: "Year"; field: "year"; view: albumView; fieldWidth: 70 }
                }

                Text { text: "These songs will change:"; color: Theme.textSecondary; font.pixelSize: 11 }

                ListView {
                    id: songList
                    objectName: "albumSongs"
                    cacheBuffer: 0 // rows made as they come into view
                    width: page.inner
                    height: Math.min(160, contentHeight)
                    clip: true
                    spacing: 3
                    boundsBehavior: Flickable.StopAtBounds
                    model: albumView.songs
                    ScrollBar.vertical: ThemedScrollBar { policy: songList.contentHeight > 160 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                    delegate: Row {
                        required property var modelData
                        spacing: 6
                        Text {
                            textFormat: Text.PlainText
                            width: 24
                            horizontalAlignment: Text.AlignRight
                            text: modelData.number
                            color: Theme.textTertiary
                            font.pixelSize: 11
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: Math.min(implicitWidth, page.inner - 24 - 12 - 120)
                            text: modelData.title
                            color: Theme.text
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: Math.min(implicitWidth, 120)
                            text: modelData.genre
                            color: Theme.textSecondary
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                    }
                }

                Row {
                    id: saveBar
                    width: page.inner
                    spacing: 10
                    // While the pointer rests over the bar, Save keeps its width: its title
                    // counts the songs and says "Saving…" while it saves, and Cancel beside
                    // it would move from under the pointer.
                    HoverHandler { id: saveBarPointer }
                    BarPin { id: pin; pointer: saveBarPointer }
                    property real saveWidth
                    Binding on saveWidth {
                        when: !pin.holding
                        value: saveButton.implicitWidth
                        restoreMode: Binding.RestoreNone
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "albumError"
                        width: page.inner - albumButtons.width - 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: albumView.reason
                        color: Theme.red
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                    Row {
                        id: albumButtons
                        spacing: 10
                        GlassButton { objectName: "cancelAlbum"; text: "Cancel"; dismissive: true; onClicked: albumView.cancel() }
                        GlassButton {
                            id: saveButton
                            objectName: "saveAlbum"
                            width: saveBar.saveWidth
                            onWidthChanged: clip = width < implicitWidth
                            onImplicitWidthChanged: clip = width < implicitWidth
                            text: albumView.saveTitle
                            enabled: albumView.canSave
                            onClicked: albumView.save()
                        }
                    }
                }
            }
        }
    }
}
