import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One section of the Edit Names sheet: shown names (draggable while nothing is searched)
// and hidden ones, the sort pills, the add field and its note.
Rectangle {
    id: column
    required property QtObject appModel
    required property string section
    property string search: ""
    // Off while the sheet is closed: the column then does not follow the library.
    property bool active: true
    signal searchCleared()

    objectName: "column:" + section
    radius: 16
    color: Theme.alpha("white", 0.04)
    border.color: Theme.alpha("white", 0.07)
    border.width: 1

    // Each opening of the sheet starts with an empty add field.
    onActiveChanged: if (active) addField.text = ""

    readonly property alias model: columnModel
    NameColumnModel {
        id: columnModel
        appModel: column.appModel
        section: column.section
        search: column.search
        active: column.active
    }

    function addName() {
        if (columnModel.add(addField.text)) {
            addField.text = ""
            column.searchCleared()
        }
    }

    ThemedMenu {
        id: rowMenu
        property string nameKey
        property bool shown
        property bool canDelete
        Repeater {
            model: columnModel.moveTargets
            delegate: ThemedMenuItem {
                required property string modelData
                text: "Move to " + modelData
                onTriggered: columnModel.moveTo(rowMenu.nameKey, modelData)
            }
        }
        ThemedMenuSeparator {}
        ThemedMenuItem {
            text: rowMenu.shown ? "Hide" : "Show"
            onTriggered: columnModel.setShown(rowMenu.nameKey, !rowMenu.shown)
        }
        ThemedMenuItem {
            text: rowMenu.canDelete ? "Delete" : "Delete (only when no song uses it)"
            enabled: rowMenu.canDelete
            onTriggered: columnModel.deleteName(rowMenu.nameKey)
        }
    }
    function openMenu(item, row) {
        rowMenu.nameKey = row.nameKey
        rowMenu.shown = row.shown
        rowMenu.canDelete = row.canDelete
        rowMenu.popup(item, 24, item.height - 2)
    }

    Column {
        id: stack
        x: 12
        y: 12
        width: column.width - 24
        height: column.height - 24
        spacing: 8

        // The name, its count and the sort pills on one line while they fit; in a narrow
        // column (the sheet inside Settings) the pills go on a line of their own.
        Item {
            id: headRow
            readonly property bool stacked: titleRow.implicitWidth + 8 + sortPills.implicitWidth > width
            width: parent.width
            height: stacked ? titleRow.implicitHeight + 6 + sortPills.implicitHeight
                            : Math.max(titleRow.implicitHeight, sortPills.implicitHeight)
            Row {
                id: titleRow
                spacing: 8
                y: headRow.stacked ? 0 : (headRow.height - height) / 2
                Text {
                    textFormat: Text.PlainText
                    text: column.section
                    color: Theme.text
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    anchors.verticalCenter: parent.verticalCenter
                }
                StatChip {
                    objectName: "shownCount"
                    text: columnModel.shownCountText
                    color: Theme.textSecondary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            PillSegments {
                id: sortPills
                objectName: "sortPills"
                anchors.right: parent.right
                y: headRow.stacked ? titleRow.implicitHeight + 6 : (headRow.height - height) / 2
                items: [{ value: "alphabetical", label: "A–Z" }, { value: "mostUsed", label: "Popular" },
                        { value: "custom", label: "Custom" }]
                selection: columnModel.sortMode
                small: true
                selectedText: "white"
                fillGradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(48 / 255, 209 / 255, 88 / 255, 1) }
                    GradientStop { position: 1; color: Qt.rgba(0, 199 / 255, 190 / 255, 1) }
                }
                onSelected: (value) => columnModel.chooseSortMode(value)
                HoverHelp {
                    text: "A–Z and Popular keep the names sorted; Custom is your drag order (dragging switches to Custom)"
                    hovered: sortHover.hovered
                }
                HoverHandler { id: sortHover }
            }
        }

        Row {
            width: parent.width
            spacing: 8
            Rectangle {
                width: parent.width - addButton.width - 8
                height: 30
                radius: height / 2
                color: Theme.alpha("white", 0.07)
                border.width: 1
                border.color: addField.activeFocus ? Theme.alpha(Theme.blue, 0.7) : Theme.alpha("white", 0.10)
                TextField {
                    id: addField
                    objectName: "addField"
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: columnModel.addPrompt
                    placeholderTextColor: Theme.textTertiary
                    color: Theme.text
                    selectionColor: Theme.alpha(Theme.blue, 0.5)
                    font.pixelSize: 13
                    padding: 0
                    background: null
                    // Return adds (or refuses) the name and goes no further: the field
                    // ignores the key after its accepted signal, which would let it reach
                    // the sheet's default action and close the sheet.
                    Keys.onReturnPressed: (event) => { event.accepted = true; column.addName() }
                    Keys.onEnterPressed: (event) => { event.accepted = true; column.addName() }
                }
            }
            GlassButton {
                id: addButton
                objectName: "addButton"
                text: "Add"
                enabled: addField.text.replace(/^[ \t]+|[ \t]+$/g, "") !== ""
                anchors.verticalCenter: parent.verticalCenter
                onClicked: column.addName()
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "note"
            visible: columnModel.note !== ""
            width: parent.width
            text: columnModel.note
            color: columnModel.noteIsError ? Theme.red : Theme.textSecondary
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }

        Rectangle {
            id: listFrame
            width: parent.width
            height: stack.height - y
            radius: 10
            color: Theme.alpha(Theme.background, 0.6)
            clip: true

            Flickable {
                id: list
                objectName: "nameList"
                anchors.fill: parent
                anchors.margins: 6
                contentHeight: rows.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                interactive: !dragArea.dragging
                ScrollBar.vertical: ThemedScrollBar {}

                Column {
                    id: rows
                    width: list.width
                    spacing: 0

                    ListHeader { text: "Shown" }
                    Item {
                        id: shownList
                        objectName: "shownList"
                        width: parent.width
                        height: shownColumn.implicitHeight
                        Column {
                            id: shownColumn
                            width: parent.width
                            Repeater {
                                id: shownRepeater
                                model: columnModel.shownRows
                                delegate: NameRow {
                                    required property var model
                                    row: model
                                    width: shownColumn.width
                                    opacity: dragArea.dragging && dragArea.draggedKey === model.nameKey ? 0.35 : 1
                                    onToggled: (on) => columnModel.setShown(model.nameKey, on)
                                    onDeleteRequested: columnModel.deleteName(model.nameKey)
                                    onMenuRequested: (item) => column.openMenu(item, model)
                                }
                            }
                        }
                        // Dragging a shown row: a press past a small threshold picks it up;
                        // the drop lands before the row under the pointer's upper half.
                        MouseArea {
                            id: dragArea
                            anchors.fill: parent
                            enabled: columnModel.dragEnabled
                            acceptedButtons: Qt.LeftButton
                            propagateComposedEvents: true
                            preventStealing: dragging
                            property bool dragging: false
                            property string draggedKey: ""
                            property point pressPoint
                            property string beforeKey: ""
                            property real dropY: 0
                            function rowAt(y) {
                                return shownColumn.childAt(10, Math.max(0, Math.min(y, shownColumn.height - 1)))
                            }
                            onPressed: (mouse) => {
                                const r = rowAt(mouse.y)
                                if (!r || mouse.x < 34 || mouse.x > width - 70) {
                                    mouse.accepted = false
                                    return
                                }
                                pressPoint = Qt.point(mouse.x, mouse.y)
                                draggedKey = r.row.nameKey
                            }
                            onPositionChanged: (mouse) => {
                                if (!dragging && Math.abs(mouse.y - pressPoint.y) > 4)
                                    dragging = true
                                if (!dragging)
                                    return
                                const r = rowAt(mouse.y)
                                if (!r)
                                    return
                                const lower = mouse.y > r.y + r.height / 2
                                const idx = shownRepeater.count > 0 ? columnModel.shownRows.indexOf(r.row.nameKey) : -1
                                const next = lower ? columnModel.shownRows.at(idx + 1) : columnModel.shownRows.at(idx)
                                beforeKey = next.nameKey !== undefined ? next.nameKey : ""
                                dropY = lower ? r.y + r.height : r.y
                            }
                            onReleased: {
                                if (dragging)
                                    columnModel.moveShown(draggedKey, beforeKey)
                                dragging = false
                                draggedKey = ""
                            }
                            onCanceled: { dragging = false; draggedKey = "" }
                        }
                        Rectangle {
                            visible: dragArea.dragging
                            y: dragArea.dropY - 1
                            width: parent.width
                            height: 2
                            radius: 1
                            color: Theme.blue
                        }
                    }

                    ListHeader { text: columnModel.hiddenHeader; objectName: "hiddenHeader" }
                    Repeater {
                        model: columnModel.hiddenRows
                        delegate: NameRow {
                            required property var model
                            row: model
                            width: rows.width
                            onToggled: (on) => columnModel.setShown(model.nameKey, on)
                            onDeleteRequested: columnModel.deleteName(model.nameKey)
                            onMenuRequested: (item) => column.openMenu(item, model)
                        }
                    }
                }
            }
        }
    }
}
