import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The Unavailable Songs sheet over the main window while the model asks for it: the songs
// the player cannot play, Show in Music, and one playlist that gathers them all. Each
// showing lists the songs afresh.
CareDialog {
    id: dialog
    required property QtObject appModel
    readonly property UnavailableSongsSheet sheet: loader.item ? loader.item.sheet : null

    objectName: "unavailable"
    sizeName: "unavailableSheet"
    closePolicy: Popup.CloseOnEscape
    defaultWidth: 980
    defaultHeight: 640
    minWidth: 760
    minHeight: 420
    confirming: sheet ? sheet.confirming : false
    confirmTitle: sheet ? sheet.confirmTitle : ""
    confirmText: "Tavorin adds the songs to a playlist in Music (replacing its contents if it exists). Nothing is deleted from your library."
    confirmButton: sheet ? sheet.confirmButton : ""
    onConfirmed: sheet.makePlaylist()
    onConfirmCancelled: sheet.confirming = false

    // The page takes the keys (Return for Done, Escape) as soon as the sheet shows; Done
    // takes them while the keys are in use, its ring showing what Return does.
    onOpened: if (loader.item) FocusRings.sheetOpened(loader.item, loader.item.doneButton)

    Loader {
        id: loader
        anchors.fill: parent
        active: dialog.shown
        focus: true
        onLoaded: if (dialog.opened) FocusRings.sheetOpened(item, item.doneButton)
        sourceComponent: Item {
            id: page
            readonly property alias sheet: unavailable
            readonly property Item doneButton: done
            focus: true
            Keys.onReturnPressed: dialog.dismissed()
            Keys.onEnterPressed: dialog.dismissed()
            Keys.onEscapePressed: dialog.dismissed()

            UnavailableSongsSheet { id: unavailable; appModel: dialog.appModel }

            Row {
                id: header
                width: parent.width
                SheetHeader {
                    width: parent.width - chip.width
                    icon: "exclamationmark.icloud.fill"
                    fillGradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.red }
                        GradientStop { position: 1; color: Qt.rgba(215 / 255, 0, 21 / 255, 1) }
                    }
                    glow: Theme.red
                    title: "Unavailable Songs"
                    subtitle: "Songs Music can't play: removed from Apple Music, or unticked. Tavorin leaves them out of the queue and never deletes anything."
                }
                StatChip { id: chip; objectName: "unavailableChip"; text: unavailable.chipText; color: Theme.red }
            }

            CareTable {
                objectName: "unavailableTable"
                anchors.top: header.bottom
                anchors.topMargin: 16
                anchors.bottom: info.top
                anchors.bottomMargin: 16
                width: parent.width
                sheet: unavailable
                columns: [
                    { title: "Title", sort: "title", width: 0, role: "title", kind: "text", colour: Theme.text },
                    { title: "Artist", sort: "artist", width: 0, role: "artist", kind: "text", colour: Theme.textSecondary },
                    { title: "Album", sort: "album", width: 0, role: "album", kind: "text", colour: Theme.textSecondary },
                    { title: "Genre", sort: "genre", width: 120, role: "genre", kind: "text", colour: Theme.textTertiary },
                    { title: "Status", sort: "status", width: 140, role: "status", kind: "chip" }
                ]
            }

            Rectangle {
                id: info
                anchors.bottom: footer.top
                anchors.bottomMargin: 16
                width: parent.width
                height: infoRow.implicitHeight + 24
                radius: 12
                color: Theme.alpha("white", 0.05)
                border.color: Theme.alpha("white", 0.07)
                Row {
                    id: infoRow
                    x: 12
                    y: 12
                    spacing: 10
                    SymbolIcon { name: "info.circle"; size: 13; color: Theme.textTertiary }
                    Text {
                        width: info.width - 24 - 26
                        textFormat: Text.StyledText
                        text: unavailable.info
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                }
            }

            Row {
                id: footer
                anchors.bottom: parent.bottom
                width: parent.width
                height: 36
                spacing: 10
                // While the pointer rests over the footer, Make Playlist keeps its width: its
                // title says when the playlist is being made, and Show in Music before it
                // would move from under the pointer.
                HoverHandler { id: footerPointer }
                BarPin { id: pin; pointer: footerPointer }
                property real makeWidth
                Binding on makeWidth {
                    when: !pin.holding
                    value: makePlaylist.implicitWidth
                    restoreMode: Binding.RestoreNone
                }
                StatusCapsule {
                    id: capsule
                    objectName: "unavailableStatus"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: unavailable.status !== ""
                    // A long line is cut (whole in its tooltip): the buttons keep their room.
                    maximumWidth: Math.max(120, footer.width - buttons.width - 8 - 2 * footer.spacing)
                    status: ({ kind: unavailable.statusKind, title: unavailable.status })
                    canDismiss: true
                    onDismiss: unavailable.dismissStatus()
                }
                Item { width: Math.max(8, footer.width - (capsule.visible ? capsule.width + footer.spacing : 0) - buttons.width - footer.spacing); height: 1 }
                Row {
                    id: buttons
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    GlassButton {
                        objectName: "showUnavailable"
                        text: "Show in Music"
                        enabled: unavailable.selectedCount === 1
                        onClicked: unavailable.showSelectedInMusic()
                    }
                    GlassButton {
                        id: makePlaylist
                        objectName: "makePlaylist"
                        width: footer.makeWidth
                        onWidthChanged: clip = width < implicitWidth
                        onImplicitWidthChanged: clip = width < implicitWidth
                        text: unavailable.makeTitle
                        enabled: unavailable.count > 0 && !unavailable.busy
                        onClicked: unavailable.confirming = true
                    }
                    GlassButton { id: done; objectName: "doneUnavailable"; text: "Done"; onClicked: dialog.dismissed() }
                }
            }
        }
    }
}
