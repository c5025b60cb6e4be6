import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// Original years the look-up was unsure of: one as a card (Skip or Save), several as a
// table with tick boxes. Dismissing it drops every remaining question unsaved.
Popup {
    id: dialog
    required property QtObject appModel
    readonly property alias sheet: sheet

    objectName: "yearQuestions"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 0
    // The room kept between the sheet and the window's sides.
    readonly property real sideMargin: 16
    visible: sheet.showing
    // Takes the keys while it shows, so Escape reaches it (Skip, Close).
    focus: true
    closePolicy: Popup.CloseOnEscape
    onClosed: if (sheet.showing) sheet.close()

    YearQuestionSheet { id: sheet; appModel: dialog.appModel }

    background: Rectangle {
        radius: 14
        color: Theme.background
        border.color: Theme.panelBorder
    }

    contentItem: Loader {
        sourceComponent: sheet.isCard ? cardForm : tableForm
    }

    Component {
        id: cardForm
        Column {
            width: 420
            padding: 24
            spacing: 18
            Row {
                spacing: 14
                Rectangle {
                    width: 56
                    height: 56
                    radius: 10
                    clip: true
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.lighter(Theme.blue, 1.25) }
                        GradientStop { position: 1; color: Theme.blue }
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        visible: !(sheet.card.showsArtwork ?? false)
                        name: "calendar.badge.clock"
                        size: 22
                        color: "white"
                    }
                    Image {
                        anchors.fill: parent
                        visible: sheet.card.showsArtwork ?? false
                        source: visible ? dialog.appModel.artwork : ""
                        fillMode: Image.PreserveAspectCrop
                    }
                }
                Column {
                    spacing: 3
                    anchors.verticalCenter: parent.verticalCenter
                    Text { text: "SAVE THE ORIGINAL YEAR?"; color: Theme.textTertiary; font.pixelSize: 10; font.weight: Font.Black; font.letterSpacing: 1.6 }
                    Text { textFormat: Text.PlainText; width: 300; text: sheet.card.title ?? ""; color: Theme.text; font.pixelSize: 17; font.weight: Font.Black; elide: Text.ElideRight }
                    Text { textFormat: Text.PlainText; visible: sheet.card.hasArtist ?? false; text: sheet.card.artist ?? ""; color: Theme.textSecondary; font.pixelSize: 12 }
                }
            }
            Row {
                spacing: 12
                Text {
                    textFormat: Text.PlainText
                    objectName: "foundYear"
                    text: sheet.card.year ?? ""
                    color: Theme.text
                    font.pixelSize: 54
                    font.weight: Font.Black
                    font.letterSpacing: -1.5
                }
                Column {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 14
                    spacing: 6
                    Rectangle {
                        width: badge.implicitWidth + 18
                        height: 22
                        radius: 11
                        color: Theme.alpha(sheet.card.colour ?? Theme.red, 0.14)
                        Row {
                            id: badge
                            anchors.centerIn: parent
                            spacing: 5
                            Rectangle { width: 7; height: 7; radius: 3.5; anchors.verticalCenter: parent.verticalCenter; color: sheet.card.colour ?? Theme.red }
                            Text { textFormat: Text.PlainText; text: sheet.card.level ?? ""; color: sheet.card.colour ?? Theme.red; font.pixelSize: 11; font.bold: true }
                        }
                    }
                    Text { text: "first released, says MusicBrainz"; color: Theme.textSecondary; font.pixelSize: 12 }
                }
            }
            Rectangle {
                width: 372
                height: 60
                radius: 12
                color: Theme.panel
                border.color: Theme.alpha("white", 0.07)
                Row {
                    anchors.fill: parent
                    FieldValue { objectName: "yearField"; width: 185; label: "YEAR FIELD"; value: sheet.card.current ?? "" }
                    Rectangle { width: 1; height: 30; anchors.verticalCenter: parent.verticalCenter; color: Theme.panelBorder }
                    FieldValue { objectName: "nextVersion"; width: 185; label: "NEXT VERSION"; value: sheet.card.next ?? "" }
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "explanation"
                width: 372
                text: sheet.card.explanation ?? ""
                color: Theme.textTertiary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 24
                spacing: 10
                SettingsButton { objectName: "skip"; text: "Skip"; anchors.verticalCenter: parent.verticalCenter; onClicked: sheet.close() }
                AbstractButton {
                    objectName: "saveYear"
                    implicitWidth: saveLabel.implicitWidth + 36
                    implicitHeight: 30
                    background: Rectangle {
                        radius: 15
                        gradient: Gradient {
                            GradientStop { position: 0; color: Qt.lighter(Theme.blue, 1.15) }
                            GradientStop { position: 1; color: Theme.blue }
                        }
                    }
                    contentItem: Text {
                        id: saveLabel
                        textFormat: Text.PlainText
                        text: sheet.card.saveTitle ?? ""
                        color: "white"
                        font.pixelSize: 13
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: sheet.save()
                }
            }
            Shortcut { sequences: ["Return", "Enter"]; onActivated: sheet.save() }
        }
    }

    Component {
        id: tableForm
        // As high as the rule for the table form gives, whatever the rows' own height.
        // 900 wide where the window has room; in a narrower window the song column gives
        // way (its titles elide) and the other columns keep their width.
        Item {
            id: form
            readonly property real room: dialog.parent ? dialog.parent.width - 2 * dialog.sideMargin : 900
            readonly property real songWidth: 291 - (900 - implicitWidth)
            implicitWidth: Math.max(700, Math.min(900, room))
            implicitHeight: sheet.tableHeight
            Column {
                anchors.fill: parent
                padding: 20
                spacing: 12
                Row {
                    spacing: 10
                    Rectangle {
                        width: 34
                        height: 34
                        radius: 8
                        color: Theme.blue
                        SymbolIcon { anchors.centerIn: parent; name: "calendar.badge.clock"; size: 18; color: "white" }
                    }
                    Column {
                        width: form.implicitWidth - 100
                        spacing: 2
                        Text { text: "Check these original years"; color: Theme.text; font.pixelSize: 15; font.bold: true }
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: "For these songs only one MusicBrainz release shows the year. Medium: the next version is close, so it's probably right (ticked). Low: a big gap or a different title, so it may be another song with the same name."
                            color: Theme.textSecondary
                            font.pixelSize: 11
                        }
                    }
                }
                ListView {
                    id: table
                    objectName: "yearTable"
                    cacheBuffer: 0 // rows made as they come into view
                    width: form.implicitWidth - 40
                    height: Math.max(160, sheet.tableHeight - 40 - y - footer.height - 12)
                    clip: true
                    model: sheet.rows
                    header: Row {
                        height: 24
                        spacing: 8
                        Item { width: 24; height: 1 }
                        Repeater {
                            model: [["Artist", 250], ["Song", form.songWidth], ["Year", 55], ["Lookup", 55], ["Next", 55], ["Confidence", 80]]
                            delegate: Text {
                                textFormat: Text.PlainText
                                required property var modelData
                                width: modelData[1]
                                text: modelData[0]
                                color: Theme.textTertiary
                                font.pixelSize: 11
                                font.bold: true
                            }
                        }
                    }
                    delegate: Row {
                        id: row
                        required property var modelData
                        height: 26
                        spacing: 8
                        ThemedCheckBox {
                            width: 24
                            anchors.verticalCenter: parent.verticalCenter
                            checked: row.modelData.ticked
                            onToggled: sheet.setTicked(row.modelData.id, checked)
                        }
                        Text { textFormat: Text.PlainText; width: 250; anchors.verticalCenter: parent.verticalCenter; text: row.modelData.artist; color: Theme.text; font.pixelSize: 12; elide: Text.ElideRight }
                        Text { textFormat: Text.PlainText; width: form.songWidth; anchors.verticalCenter: parent.verticalCenter; text: row.modelData.title; color: Theme.text; font.pixelSize: 12; elide: Text.ElideRight }
                        Text { textFormat: Text.PlainText; width: 55; anchors.verticalCenter: parent.verticalCenter; text: row.modelData.current; color: Theme.textSecondary; font.pixelSize: 12 }
                        Text { textFormat: Text.PlainText; width: 55; anchors.verticalCenter: parent.verticalCenter; text: row.modelData.lookup; color: Theme.text; font.pixelSize: 12; font.bold: true }
                        Text { textFormat: Text.PlainText; width: 55; anchors.verticalCenter: parent.verticalCenter; text: row.modelData.next; color: Theme.textSecondary; font.pixelSize: 12 }
                        Text {
                            textFormat: Text.PlainText
                            width: 80
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.level
                            color: row.modelData.levelColour
                            font.pixelSize: 12
                            HoverHandler { id: levelHover }
                            HoverHelp { text: row.modelData.levelHelp; hovered: levelHover.hovered }
                        }
                    }
                }
                Row {
                    id: footer
                    spacing: 8
                    Text {
                        width: table.width - buttons.width - 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Accepted years go into the Year field when it's empty, otherwise into Comments as [rel: \u2026]."
                        color: Theme.textSecondary
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                    Row {
                        id: buttons
                        spacing: 8
                        SettingsButton { objectName: "selectAll"; text: sheet.selectAllTitle; onClicked: sheet.selectAllOrNone() }
                        SettingsButton { objectName: "rejectSelected"; text: "Reject Selected"; enabled: sheet.selectionActionsEnabled; onClicked: sheet.rejectSelected() }
                        SettingsButton { objectName: "acceptSelected"; text: sheet.acceptSelectedTitle; enabled: sheet.selectionActionsEnabled; onClicked: sheet.acceptSelected() }
                        SettingsButton { objectName: "acceptAll"; text: "Accept All Remaining"; onClicked: sheet.acceptAll() }
                        SettingsButton { objectName: "closeYears"; text: "Close"; dismissive: true; onClicked: sheet.close() }
                    }
                }
            }
        }
    }
}
