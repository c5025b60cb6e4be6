import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The Delete 1★ Songs sheet over the main window while the model asks for it: the one-
// star songs with their ticks, the warning, and the delete behind a confirmation. Each
// showing lists the songs afresh; only Done closes it.
CareDialog {
    id: dialog
    required property QtObject appModel
    readonly property DeleteOneStarSheet sheet: loader.item ? loader.item.sheet : null

    objectName: "deleteOneStar"
    sizeName: "deleteOneStarSheet"
    defaultWidth: 900
    defaultHeight: 600
    minWidth: 700
    minHeight: 400
    destructive: true
    confirming: sheet ? sheet.confirming : false
    confirmTitle: sheet ? sheet.confirmTitle : ""
    confirmText: "This can't be undone. Apple Music and iCloud songs also go from your other devices. A list of the songs is saved first."
    confirmButton: sheet ? sheet.confirmButton : ""
    onConfirmed: sheet.startDelete()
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
            readonly property alias sheet: oneStar
            readonly property Item doneButton: done
            focus: true
            Keys.onReturnPressed: if (!oneStar.busy) dialog.dismissed()
            Keys.onEnterPressed: if (!oneStar.busy) dialog.dismissed()
            Keys.onEscapePressed: if (!oneStar.busy) dialog.dismissed()

            DeleteOneStarSheet { id: oneStar; appModel: dialog.appModel }

            Row {
                id: header
                width: parent.width
                SheetHeader {
                    id: sheetHeader
                    width: parent.width - chip.width
                    icon: "trash.fill"
                    fillGradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.red }
                        GradientStop { position: 1; color: Qt.rgba(215 / 255, 0, 21 / 255, 1) }
                    }
                    glow: Theme.red
                    title: "Delete 1★ Songs"
                    subtitle: "Songs you rated 1★. Untick any you want to keep; the ticked ones are deleted from your Music library."
                }
                StatChip { id: chip; objectName: "tickedChip"; text: oneStar.chipText; color: Theme.red }
            }

            CareTable {
                id: table
                objectName: "oneStarTable"
                anchors.top: header.bottom
                anchors.topMargin: 16
                anchors.bottom: warning.top
                anchors.bottomMargin: 16
                width: parent.width
                sheet: oneStar
                emptyText: "No songs rated 1★"
                menuTitle: "Open in Apple Music"
                columns: [
                    { title: "Delete", sort: "", width: 50, role: "ticked", kind: "tick" },
                    { title: "Title", sort: "title", width: 0, role: "title", kind: "text", colour: Theme.text },
                    { title: "Artist", sort: "artist", width: 0, role: "artist", kind: "text", colour: Theme.textSecondary },
                    { title: "Album", sort: "album", width: 0, role: "album", kind: "text", colour: Theme.textSecondary },
                    { title: "Added", sort: "added", width: 100, role: "added", kind: "date", colour: Theme.textTertiary }
                ]
            }

            Rectangle {
                id: warning
                anchors.bottom: footer.top
                anchors.bottomMargin: 16
                width: parent.width
                height: warningRow.implicitHeight + 24
                radius: 12
                color: Theme.alpha("white", 0.05)
                border.color: Theme.alpha("white", 0.07)
                Row {
                    id: warningRow
                    x: 12
                    y: 12
                    spacing: 10
                    SymbolIcon { name: "exclamationmark.triangle"; size: 13; color: Theme.orange }
                    Text {
                        width: warning.width - 24 - 26
                        textFormat: Text.StyledText
                        text: "Deleting <b>can't be undone</b>, and Tavorin's backups hold ratings and Comments, not songs. Songs from Apple Music or iCloud Music Library also go from your other devices. Song files on this computer stay in your Music folder. Before deleting, Tavorin saves the list (title, artist, album) next to its backups. First time? Untick all but one and try that."
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                }
            }

            // The status and the buttons share one line while both fit; a long message goes
            // on a line of its own above the buttons, which always keep their full width.
            Item {
                id: footer
                objectName: "oneStarFooter"
                // While the pointer rests over the footer, the buttons keep their places:
                // Delete's title counts the ticked songs, so Tick All would move from under
                // the pointer as it ticks them, and a status that comes or grows would put
                // the buttons on the line below.
                HoverHandler { id: footerPointer }
                BarPin { id: pin; pointer: footerPointer }
                // What the footer holds, taken as the pin starts to hold.
                property bool heldStacked
                property real heldDeleteWidth
                Connections {
                    target: pin
                    function onHoldingChanged() {
                        if (!pin.holding)
                            return
                        footer.heldStacked = footer.statusAbove
                        footer.heldDeleteWidth = deleteTicked.implicitWidth
                    }
                }
                readonly property bool statusAbove: statusArea.visibleWidth > 0 && statusArea.visibleWidth + 10 + buttons.width > width
                readonly property bool stacked: pin.holding ? heldStacked : statusAbove
                anchors.bottom: parent.bottom
                width: parent.width
                height: stacked ? statusArea.height + 8 + 36 : 36
                Row {
                    id: statusArea
                    readonly property real visibleWidth: implicitWidth
                    y: footer.stacked ? 0 : (36 - height) / 2
                    // A status that came while the buttons held their line is cut before them.
                    width: Math.min(implicitWidth, footer.stacked ? footer.width : Math.max(0, footer.width - buttons.width - 10))
                    clip: width < implicitWidth
                    spacing: 10
                    StatusCapsule {
                        objectName: "oneStarStatus"
                        // A long line (a long title skipped, a check that failed) wraps, and
                        // is cut after two lines (whole in its tooltip), beside Show List,
                        // which stays whole inside the sheet.
                        maximumWidth: Math.max(120, footer.width - (showList.visible ? showList.width + statusArea.spacing : 0))
                        titleLines: 2
                        visible: oneStar.busy || oneStar.status !== ""
                        status: oneStar.busy ? { kind: "info", title: oneStar.busyTitle }
                                             : { kind: oneStar.statusKind, title: oneStar.status }
                        canDismiss: !oneStar.busy
                        onDismiss: oneStar.dismissStatus()
                    }
                    PlainButton {
                        id: showList
                        objectName: "showList"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !oneStar.busy && oneStar.savedList !== ""
                        text: "Show List"
                        size: 12
                        onClicked: oneStar.showList()
                    }
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    y: footer.height - 36 + (36 - height) / 2
                    spacing: 10
                    GlassButton {
                        objectName: "openOneStar"
                        text: "Open in Apple Music"
                        help: "Select a song, then open it in Music to hear or check it (double-click does the same)"
                        enabled: oneStar.selectedCount === 1 && !oneStar.busy
                        onClicked: oneStar.showSelectedInMusic()
                    }
                    GlassButton { objectName: "tickAll"; text: "Tick All"; enabled: !oneStar.busy && oneStar.count > 0; onClicked: oneStar.tickAll() }
                    GlassButton { objectName: "untickAll"; text: "Untick All"; enabled: !oneStar.busy && oneStar.count > 0; onClicked: oneStar.untickAll() }
                    GlassButton {
                        id: deleteTicked
                        objectName: "deleteTicked"
                        width: pin.holding ? footer.heldDeleteWidth : implicitWidth
                        onWidthChanged: clip = width < implicitWidth
                        onImplicitWidthChanged: clip = width < implicitWidth
                        text: oneStar.deleteTitle
                        textColor: Theme.red
                        enabled: oneStar.tickedCount > 0 && !oneStar.busy
                        onClicked: oneStar.confirming = true
                    }
                    GlassButton { id: done; objectName: "doneOneStar"; text: "Done"; enabled: !oneStar.busy; onClicked: dialog.dismissed() }
                }
            }
        }
    }
}
