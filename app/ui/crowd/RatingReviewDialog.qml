import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The crowd rating review sheet: one proposed rating as a card, several as a sortable
// table with tick boxes. Every button goes through the app model, and the sheet closes
// when no proposal is left. Return takes the main action, Escape skips or closes.
Popup {
    id: dialog
    required property QtObject appModel
    // Whether the presenter shows the sheet (while proposals wait).
    property bool shown: false
    // The sheet's state while it is shown.
    readonly property RatingReviewSheet sheet: loader.item ? loader.item.sheet : null

    objectName: "ratingReview"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    visible: shown
    // Only the sheet's own buttons and keys dismiss it, so no proposal is left behind.
    closePolicy: Popup.NoAutoClose

    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }

    background: Rectangle {
        radius: 14
        color: Theme.panel
        border.color: Theme.panelBorder
    }

    contentItem: Loader {
        id: loader
        active: dialog.shown
        focus: true
        sourceComponent: Item {
            id: holder
            readonly property alias sheet: reviewSheet
            // The form in use decides: the card or the table.
            implicitWidth: form.item ? form.item.width : 0
            implicitHeight: form.item ? form.item.height : 0
            focus: true
            Keys.onReturnPressed: holder.defaultAction()
            Keys.onEnterPressed: holder.defaultAction()
            Keys.onEscapePressed: reviewSheet.single ? reviewSheet.skip() : reviewSheet.close()

            function defaultAction() {
                if (reviewSheet.single)
                    reviewSheet.rate()
                else if (reviewSheet.anyTicked)
                    reviewSheet.acceptSelected()
            }

            RatingReviewSheet { id: reviewSheet; model: dialog.appModel }

            Loader {
                id: form
                sourceComponent: reviewSheet.single ? singleForm : tableForm
            }

            Component {
                id: singleForm
                Column {
                    id: card
                    readonly property var row: reviewSheet.rows.length > 0 ? reviewSheet.rows[0] : ({})
                    width: 460
                    padding: 22
                    spacing: 18

                    SheetHeader {
                        width: card.width - 2 * card.padding
                        icon: "star.leadinghalf.filled"
                        fillGradient: AccentGradient {}
                        glow: Theme.orange
                        title: reviewSheet.title
                        subtitle: reviewSheet.subtitle
                    }

                    Rectangle {
                        width: card.width - 2 * card.padding
                        height: cardRow.implicitHeight + 28
                        radius: 12
                        color: Theme.alpha("white", 0.05)
                        border.color: Theme.alpha("white", 0.07)
                        StarRatingView {
                            id: cardStars
                            objectName: "cardStars"
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            size: 20
                            stars: card.row.chosen ?? 0
                            onRate: (n) => reviewSheet.setStars(card.row.id, n)
                        }
                        Row {
                            id: cardRow
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            StatChip { objectName: "crowdChip"; text: card.row.crowdChip ?? ""; color: Theme.orange }
                            StatChip { objectName: "proposedChip"; text: card.row.proposedChip ?? ""; color: Theme.yellow }
                        }
                    }

                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: card.padding
                        spacing: 10
                        GlassButton {
                            objectName: "skipProposal"
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Skip"
                            onClicked: reviewSheet.skip()
                        }
                        AccentActionButton {
                            objectName: "rateProposal"
                            text: reviewSheet.rateTitle
                            symbol: "star.fill"
                            onClicked: reviewSheet.rate()
                        }
                    }
                }
            }

            Component {
                id: tableForm
                Column {
                    id: table
                    readonly property real inner: width - 2 * padding
                    // Artist and Song share what the fixed columns leave.
                    readonly property real flexible: (inner - 16 - 8 * 4 - 24 - 54 - 170) / 2
                    width: 900
                    // No higher than the window less a margin (the crowd window at its
                    // smallest is lower than a long list's table): the list scrolls.
                    height: Math.min(reviewSheet.tableHeight,
                                     dialog.parent && dialog.parent.height > 0 ? dialog.parent.height - 24 : reviewSheet.tableHeight)
                    padding: 22
                    spacing: 16

                    SheetHeader {
                        id: header
                        width: table.inner
                        icon: "star.leadinghalf.filled"
                        fillGradient: AccentGradient {}
                        glow: Theme.orange
                        title: reviewSheet.title
                        subtitle: reviewSheet.subtitle
                    }

                    Rectangle {
                        id: chrome
                        width: table.inner
                        height: Math.max(160, table.height - 2 * table.padding - header.height - footer.height - 2 * table.spacing)
                        radius: 12
                        color: Theme.alpha("white", 0.03)
                        border.color: Theme.alpha("white", 0.08)
                        clip: true

                        Row {
                            id: columnHeads
                            x: 8
                            height: 28
                            spacing: 8
                            Item { width: 24; height: 1 }
                            Repeater {
                                model: [
                                    { title: "Artist", column: "artist", width: table.flexible },
                                    { title: "Song", column: "song", width: table.flexible },
                                    { title: "Crowd", column: "score", width: 54 }
                                ]
                                delegate: AbstractButton {
                                    id: head
                                    required property var modelData
                                    readonly property bool sorted: reviewSheet.sortColumn === modelData.column
                                    objectName: "sort" + modelData.title
                                    width: modelData.width
                                    height: 28
                                    hoverEnabled: true
                                    Accessible.name: modelData.title
                                    onClicked: reviewSheet.sortByHeader(modelData.column)
                                    background: null
                                    contentItem: Row {
                                        spacing: 2
                                        layoutDirection: head.modelData.column === "score" ? Qt.RightToLeft : Qt.LeftToRight
                                        Text {
                                            textFormat: Text.PlainText
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: head.modelData.title
                                            color: head.sorted || head.hovered ? Theme.text : Theme.textTertiary
                                            font.pixelSize: 11
                                            font.bold: true
                                        }
                                        SymbolIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            visible: head.sorted
                                            name: reviewSheet.ascending ? "chevron.up" : "chevron.down"
                                            size: 10
                                            color: Theme.textSecondary
                                        }
                                    }
                                }
                            }
                            Text {
                                width: 170
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Your rating"
                                color: Theme.textTertiary
                                font.pixelSize: 11
                                font.bold: true
                            }
                        }
                        Rectangle {
                            anchors.top: columnHeads.bottom
                            width: parent.width
                            height: 1
                            color: Theme.alpha("white", 0.06)
                        }

                        ListView {
                            id: rows
                            objectName: "reviewTable"
                            cacheBuffer: 0 // rows made as they come into view
                            anchors.top: columnHeads.bottom
                            anchors.topMargin: 1
                            anchors.bottom: parent.bottom
                            width: parent.width
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            model: reviewSheet.rows
                            ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AsNeeded }
                            delegate: Rectangle {
                                id: line
                                required property var modelData
                                required property int index
                                objectName: "review:" + modelData.id
                                width: rows.width
                                height: 30
                                color: index % 2 === 1 ? Theme.alpha("white", 0.025) : "transparent"
                                Row {
                                    x: 8
                                    height: parent.height
                                    spacing: 8
                                    ThemedCheckBox {
                                        objectName: "tick"
                                        width: 24
                                        anchors.verticalCenter: parent.verticalCenter
                                        checked: line.modelData.ticked
                                        onToggled: reviewSheet.setTicked(line.modelData.id, checked)
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        width: table.flexible
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: line.modelData.artist
                                        color: Theme.textSecondary
                                        font.pixelSize: 12
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        width: table.flexible
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: line.modelData.title
                                        color: Theme.text
                                        font.pixelSize: 12
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        width: 54
                                        anchors.verticalCenter: parent.verticalCenter
                                        horizontalAlignment: Text.AlignRight
                                        text: line.modelData.score
                                        color: Theme.orange
                                        font.pixelSize: 12
                                        font.weight: Font.DemiBold
                                    }
                                    Item {
                                        width: 170
                                        height: parent.height
                                        StarRatingView {
                                            x: 10
                                            objectName: "rowStars"
                                            anchors.verticalCenter: parent.verticalCenter
                                            size: 13
                                            stars: line.modelData.chosen
                                            onRate: (n) => reviewSheet.setStars(line.modelData.id, n)
                                        }
                                    }
                                }
                            }
                        }
                    }

                    Row {
                        id: footer
                        width: table.inner
                        spacing: 10
                        // While the pointer rests over the footer, the count before Select
                        // All and the counting buttons keep their widths: a click that ticks
                        // songs would move Select All, or Close and the buttons beside it,
                        // from under the pointer. Select All itself grows into the room after it.
                        HoverHandler { id: footerPointer }
                        BarPin { id: pin; pointer: footerPointer }
                        property real countWidth
                        Binding on countWidth {
                            when: !pin.holding
                            value: selected.implicitWidth
                            restoreMode: Binding.RestoreNone
                        }
                        property real acceptAllWidth
                        Binding on acceptAllWidth {
                            when: !pin.holding
                            value: acceptAll.implicitWidth
                            restoreMode: Binding.RestoreNone
                        }
                        property real acceptSelectedWidth
                        Binding on acceptSelectedWidth {
                            when: !pin.holding
                            value: acceptSelected.implicitWidth
                            restoreMode: Binding.RestoreNone
                        }
                        Text {
                            id: selected
                            textFormat: Text.PlainText
                            objectName: "selectedCount"
                            width: footer.countWidth
                            elide: Text.ElideRight
                            anchors.verticalCenter: parent.verticalCenter
                            text: reviewSheet.selectedText
                            color: reviewSheet.anyTicked ? Theme.blue : Theme.textTertiary
                            font.pixelSize: 12
                            HoverHandler { id: countHover }
                            HoverHelp { text: "Ctrl+Z undoes each rating"; hovered: countHover.hovered }
                        }
                        PlainButton {
                            id: selectAll
                            objectName: "selectAll"
                            anchors.verticalCenter: parent.verticalCenter
                            text: reviewSheet.selectAllTitle
                            size: 12
                            weight: Font.DemiBold
                            onClicked: reviewSheet.selectAllOrNone()
                        }
                        Item {
                            width: Math.max(8, footer.width - selected.width - selectAll.width - buttons.width - 3 * footer.spacing)
                            height: 1
                        }
                        Row {
                            id: buttons
                            spacing: 10
                            GlassButton {
                                objectName: "closeReview"
                                dismissive: true
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Close"
                                help: "Leave the rest unrated for now (Library › Review Crowd Ratings… brings them back)"
                                onClicked: reviewSheet.close()
                            }
                            GlassButton {
                                objectName: "skipSelected"
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Skip Selected"
                                enabled: reviewSheet.anyTicked
                                help: "Take these songs out of the table without rating them (they stay in Library › Review Crowd Ratings…)"
                                onClicked: reviewSheet.skipSelected()
                            }
                            GlassButton {
                                id: acceptAll
                                objectName: "acceptAll"
                                width: footer.acceptAllWidth
                                // Its title cut to the width it holds, when that grew meanwhile
                                // (set, not bound: the size is worked out as the width is read).
                                onWidthChanged: clip = width < implicitWidth
                                onImplicitWidthChanged: clip = width < implicitWidth
                                anchors.verticalCenter: parent.verticalCenter
                                text: reviewSheet.acceptAllTitle
                                help: "Rate every song left: your stars where you changed them, the proposed stars for the rest"
                                onClicked: reviewSheet.acceptAllRemaining()
                            }
                            AccentActionButton {
                                id: acceptSelected
                                objectName: "acceptSelected"
                                width: footer.acceptSelectedWidth
                                onWidthChanged: clip = width < implicitWidth
                                onImplicitWidthChanged: clip = width < implicitWidth
                                text: reviewSheet.acceptSelectedTitle
                                symbol: "checkmark"
                                enabled: reviewSheet.anyTicked
                                onClicked: reviewSheet.acceptSelected()
                            }
                        }
                    }
                }
            }
        }
    }
}
