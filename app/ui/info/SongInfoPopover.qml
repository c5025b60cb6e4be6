import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The Song Info popover: the song's fields as the player holds them, its stars, facts and
// catalogue identity; Save writes what changed (Return), Cancel or Escape closes. Each
// opening starts afresh from the player.
Popup {
    id: popover
    required property QtObject appModel
    property string songID: ""
    // The view's state while open.
    readonly property SongInfoView view: loader.item ? loader.item.view : null

    objectName: "songInfo"
    parent: Overlay.overlay
    modal: false
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // It belongs to its window: closing or hiding the window closes it (a window sent to the
    // taskbar keeps it, with what was typed).
    Connections {
        target: popover.parent ? popover.parent.Window.window : null
        function onVisibleChanged() {
            if (popover.visible && !popover.parent.Window.window.visible)
                popover.close()
        }
    }

    // Inline components see no ids of this file: the view comes in as a property.
    component FieldRow: Row {
        id: fieldRow
        property string label
        property string field
        property SongInfoView view
        property real fieldWidth
        spacing: 10
        FormLabel { anchors.verticalCenter: parent.verticalCenter; text: fieldRow.label }
        InfoField {
            objectName: "field:" + fieldRow.field
            width: fieldRow.fieldWidth
            text: fieldRow.view ? (fieldRow.view.fields[fieldRow.field] ?? "") : ""
            onEdited: (t) => fieldRow.view.setField(fieldRow.field, t)
        }
    }
    component Word: Text {
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.textSecondary
        font.pixelSize: 12
    }

    background: Rectangle {
        radius: 12
        color: Theme.panelRaised
        border.color: Theme.panelBorder
    }

    contentItem: Loader {
        id: loader
        active: popover.opened || popover.visible
        focus: true
        sourceComponent: Item {
            id: body
            readonly property alias view: songView
            implicitWidth: 440
            implicitHeight: pageScroll.implicitHeight
            focus: true
            Keys.onReturnPressed: songView.save()
            Keys.onEnterPressed: songView.save()
            Keys.onEscapePressed: songView.cancel()

            SongInfoView {
                id: songView
                appModel: popover.appModel
                songID: popover.songID
                onDismissRequested: popover.close()
            }

            // In a window too short for the whole form, the form scrolls.
            SheetScroll {
                id: pageScroll
                width: 440
                height: implicitHeight
                Column {
                    id: page
                    width: 440
                    padding: 16
                    spacing: 12
                    readonly property real inner: width - 2 * padding
                    readonly property real controls: inner - 84 - 10

                    Row {
                        width: page.inner
                        height: 22
                        Text {
                            id: heading
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Song Info"
                            color: Theme.text
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        Item { width: page.inner - heading.width - stars.width; height: 1 }
                        StarRatingView {
                            id: stars
                            objectName: "infoStars"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: songView.inLibrary
                            size: 17
                            stars: songView.stars
                            onRate: (n) => songView.rate(n)
                        }
                    }

                    Text {
                        objectName: "notInLibrary"
                        visible: songView.state === "notInLibrary"
                        text: "Song not in library"
                        color: Theme.textSecondary
                        font.pixelSize: 12
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "loadError"
                        visible: songView.state === "loadFailed"
                        width: page.inner
                        text: songView.loadError
                        color: Theme.red
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                    Item {
                        visible: songView.state === "loading"
                        width: page.inner
                        height: 120
                        ThemedBusyIndicator { anchors.centerIn: parent; running: parent.visible; width: 28; height: 28 }
                    }

                    Column {
                        id: form
                        objectName: "songForm"
                        visible: songView.state === "editing"
                        width: page.inner
                        spacing: 12


                        Column {
                            spacing: 6
                            FieldRow { label: "Title"; field: "title"; view: songView; fieldWidth: page.controls }
                            FieldRow { label: "Artist"; field: "artist"; view: songView; fieldWidth: page.controls }
                            FieldRow { label: "Album"; field: "album"; view: songView; fieldWidth: page.controls }
                            FieldRow { label: "Album artist"; field: "albumArtist"; view: songView; fieldWidth: page.controls }
                            FieldRow { label: "Composer"; field: "composer"; view: songView; fieldWidth: page.controls }
                            Row {
                                spacing: 10
                                FormLabel { anchors.verticalCenter: parent.verticalCenter; text: "Genre" }
                                Row {
                                    spacing: 4
                                    InfoField {
                                        objectName: "field:genre"
                                        width: page.controls - genreMenu.width - 4
                                        text: songView.fields.genre ?? ""
                                        onEdited: (t) => songView.setField("genre", t)
                                    }
                                    GenreMenuButton {
                                        id: genreMenu
                                        objectName: "genreMenuButton"
                                        anchors.verticalCenter: parent.verticalCenter
                                        genres: songView.genreMenu
                                        onPicked: (g) => songView.setField("genre", g)
                                    }
                                }
                            }
                            Row {
                                spacing: 10
                                FormLabel { anchors.verticalCenter: parent.verticalCenter; text: "Year" }
                                Row {
                                    spacing: 6
                                    InfoField {
                                        objectName: "field:year"; width: 64
                                        text: songView.fields.year ?? ""
                                        onEdited: (t) => songView.setField("year", t)
                                    }
                                    Word { text: "BPM" }
                                    InfoField {
                                        objectName: "field:bpm"; width: 56
                                        text: songView.fields.bpm ?? ""
                                        onEdited: (t) => songView.setField("bpm", t)
                                    }
                                }
                            }
                            Row {
                                spacing: 10
                                FormLabel { anchors.verticalCenter: parent.verticalCenter; text: "Track" }
                                Row {
                                    spacing: 6
                                    InfoField {
                                        objectName: "field:trackNumber"; width: 44
                                        text: songView.fields.trackNumber ?? ""
                                        onEdited: (t) => songView.setField("trackNumber", t)
                                    }
                                    Word { text: "of" }
                                    InfoField {
                                        objectName: "field:trackCount"; width: 44
                                        text: songView.fields.trackCount ?? ""
                                        onEdited: (t) => songView.setField("trackCount", t)
                                    }
                                    Item { width: 8; height: 1 }
                                    Word { text: "Disc" }
                                    InfoField {
                                        objectName: "field:discNumber"; width: 36
                                        text: songView.fields.discNumber ?? ""
                                        onEdited: (t) => songView.setField("discNumber", t)
                                    }
                                    Word { text: "of" }
                                    InfoField {
                                        objectName: "field:discCount"; width: 36
                                        text: songView.fields.discCount ?? ""
                                        onEdited: (t) => songView.setField("discCount", t)
                                    }
                                }
                            }
                            Row {
                                spacing: 10
                                Item { width: 84; height: 1 }
                                Row {
                                    spacing: 16
                                    ThemedCheckBox {
                                        objectName: "favorited"
                                        text: "Favourite"
                                        checked: songView.fields.favorited ?? false
                                        onToggled: songView.setField("favorited", checked)
                                    }
                                    ThemedCheckBox {
                                        objectName: "disliked"
                                        text: "Disliked"
                                        checked: songView.fields.disliked ?? false
                                        onToggled: songView.setField("disliked", checked)
                                    }
                                }
                            }
                            Row {
                                spacing: 10
                                FormLabel { text: "Comments"; topPadding: 4 }
                                Column {
                                    spacing: 4
                                    Rectangle {
                                        width: page.controls
                                        // Two to four lines, then it scrolls.
                                        height: Math.max(2, Math.min(4, comment.lineCount)) * 15 + 8
                                        radius: 5
                                        color: Theme.alpha("white", 0.06)
                                        border.color: comment.activeFocus ? Theme.alpha(Theme.blue, 0.7) : Theme.alpha("white", 0.12)
                                        clip: true
                                        Flickable {
                                            id: commentScroll
                                            anchors.fill: parent
                                            anchors.margins: 4
                                            contentWidth: width
                                            contentHeight: comment.implicitHeight
                                            boundsBehavior: Flickable.StopAtBounds
                                            TextEdit {
                                                id: comment
                                                objectName: "field:commentText"
                                                width: commentScroll.width
                                                wrapMode: TextEdit.Wrap
                                                color: Theme.text
                                                selectionColor: Theme.alpha(Theme.blue, 0.6)
                                                selectByMouse: true
                                                font.pixelSize: 12
                                                text: songView.fields.commentText ?? ""
                                                onTextChanged: if (activeFocus) songView.setField("commentText", text)
                                                onCursorRectangleChanged: {
                                                    if (cursorRectangle.y + cursorRectangle.height > commentScroll.contentY + commentScroll.height)
                                                        commentScroll.contentY = cursorRectangle.y + cursorRectangle.height - commentScroll.height
                                                    else if (cursorRectangle.y < commentScroll.contentY)
                                                        commentScroll.contentY = cursorRectangle.y
                                                }
                                                // Return saves; Shift+Return starts a new line.
                                                Keys.onReturnPressed: (event) => {
                                                    if (event.modifiers & Qt.ShiftModifier)
                                                        event.accepted = false
                                                    else
                                                        songView.save()
                                                }
                                            }
                                        }
                                    }
                                    Text {
                                        id: tagBlock
                                        textFormat: Text.PlainText
                                        objectName: "tagBlock"
                                        visible: songView.tagBlock !== ""
                                        width: page.controls
                                        text: songView.tagBlock
                                        color: Theme.textSecondary
                                        font.family: "DejaVu Sans Mono"
                                        font.pixelSize: 11
                                        wrapMode: Text.WrapAnywhere
                                        HoverHandler { id: tagHover }
                                        HoverHelp { text: "Tags are edited with the pills in the This-song panel"; hovered: tagHover.hovered }
                                    }
                                }
                            }
                        }

                        Rectangle { width: page.inner; height: 1; color: Theme.alpha("white", 0.08) }

                        Column {
                            objectName: "facts"
                            spacing: 3
                            Repeater {
                                model: songView.facts
                                delegate: Row {
                                    required property var modelData
                                    spacing: 10
                                    FormLabel { text: modelData.label; font.pixelSize: 11 }
                                    TextEdit {
                                        width: page.controls
                                        text: modelData.value
                                        readOnly: true
                                        selectByMouse: true
                                        color: Theme.textSecondary
                                        selectionColor: Theme.alpha(Theme.blue, 0.6)
                                        font.pixelSize: 11
                                    }
                                }
                            }
                        }

                        Rectangle { width: page.inner; height: 1; color: Theme.alpha("white", 0.08) }

                        SongIDPanel {
                            objectName: "songIDPanel"
                            width: page.inner
                            appModel: popover.appModel
                            songID: popover.songID
                        }

                        Row {
                            id: saveBar
                            width: page.inner
                            spacing: 10
                            // While the pointer rests over the bar, Save keeps its width: it
                            // says "Saving…" while it saves, and Cancel beside it would move
                            // from under the pointer.
                            HoverHandler { id: saveBarPointer }
                            BarPin { id: pin; pointer: saveBarPointer }
                            property real saveWidth
                            Binding on saveWidth {
                                when: !pin.holding
                                value: saveButton.implicitWidth
                                restoreMode: Binding.RestoreNone
                            }
                            Text {
                                id: saveError
                                textFormat: Text.PlainText
                                objectName: "saveError"
                                width: page.inner - buttons.width - 10
                                anchors.verticalCenter: parent.verticalCenter
                                text: songView.saveError
                                color: Theme.red
                                font.pixelSize: 11
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            Row {
                                id: buttons
                                spacing: 10
                                GlassButton {
                                    objectName: "cancelInfo"
                                    dismissive: true
                                    text: "Cancel"
                                    onClicked: songView.cancel()
                                }
                                GlassButton {
                                    id: saveButton
                                    objectName: "saveInfo"
                                    width: saveBar.saveWidth
                                    onWidthChanged: clip = width < implicitWidth
                                    onImplicitWidthChanged: clip = width < implicitWidth
                                    text: songView.saveTitle
                                    enabled: songView.canSave
                                    onClicked: songView.save()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
