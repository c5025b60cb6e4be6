import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// "Genres, Vibes & Origins": three columns of names with one search, restore and Done.
// Every change goes straight into the model; there is nothing to apply on close.
Popup {
    id: sheet
    required property QtObject appModel
    property bool open: false
    property string search: ""

    signal dismissed()

    objectName: "editNamesSheet"
    parent: Overlay.overlay
    modal: true
    focus: true
    visible: open
    padding: 22
    closePolicy: Popup.CloseOnEscape
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    width: Math.min(Math.max(sizer.width, sizer.minWidth), parent.width - 24)
    height: Math.min(Math.max(sizer.height, sizer.minHeight), parent.height - 24)

    onAboutToShow: {
        search = ""
        sizer.opened()
        sizer.width = sizer.idealWidth
        sizer.height = sizer.idealHeight
    }
    // The page takes Return for Done; Done takes the keys while they are in use, its ring
    // showing what Return does.
    onOpened: FocusRings.sheetOpened(stack, doneButton)
    onClosed: if (open) dismissed()
    onWidthChanged: if (visible) sizer.resized(width, height)
    onHeightChanged: if (visible) sizer.resized(width, height)

    RememberedSheetSize {
        id: sizer
        name: "editNamesSheet"
        defaultWidth: 1240
        defaultHeight: 840
        minWidth: 1100
        minHeight: 700
        property real width: idealWidth
        property real height: idealHeight
    }
    EditNamesModel {
        id: sheetModel
        appModel: sheet.appModel
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    background: Rectangle {
        radius: 14
        color: Theme.panel
        border.color: Theme.panelBorder
        border.width: 1
    }

    contentItem: Column {
        id: stack
        spacing: 14
        focus: true
        // Return is the sheet's default action when the focused field does not take it
        // (the add fields take it for Add).
        Keys.onReturnPressed: sheet.dismissed()
        Keys.onEnterPressed: sheet.dismissed()

        Item {
            id: headerRow
            width: stack.width
            height: Math.max(header.implicitHeight, 44)
            SheetHeader {
                id: header
                width: parent.width - guideButton.width - searchCapsule.width - 20 - 24
                anchors.verticalCenter: parent.verticalCenter
                icon: "square.grid.3x2.fill"
                fillGradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(48 / 255, 209 / 255, 88 / 255, 1) }
                    GradientStop { position: 1; color: Qt.rgba(0, 199 / 255, 190 / 255, 1) }
                }
                glow: Theme.green
                title: "Genres, Vibes & Origins"
                subtitle: "Tick what shows in both panels. Drag shown names to reorder. Right-click a name to move it to another column."
            }
            GlassButton {
                id: guideButton
                objectName: "viewGuide"
                anchors.right: searchCapsule.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "View Guide"
                symbol: "books.vertical"
                help: "Open the Genre and Vibe reference guides in Settings"
                onClicked: {
                    sheet.dismissed()
                    sheetModel.viewGuide()
                }
            }
            Rectangle {
                id: searchCapsule
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 240
                height: 34
                radius: height / 2
                color: Theme.alpha("white", 0.07)
                border.color: searchField.activeFocus ? Theme.alpha(Theme.blue, 0.7) : Theme.alpha("white", 0.10)
                border.width: 1
                Row {
                    x: 12
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    SymbolIcon {
                        name: "magnifyingglass"
                        size: 13
                        color: Theme.textTertiary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    TextField {
                        id: searchField
                        objectName: "sheetSearch"
                        width: searchCapsule.width - 24 - 22
                        anchors.verticalCenter: parent.verticalCenter
                        placeholderText: "Search all columns"
                        placeholderTextColor: Theme.textTertiary
                        color: Theme.text
                        selectionColor: Theme.alpha(Theme.blue, 0.5)
                        font.pixelSize: 13
                        padding: 0
                        background: null
                        text: sheet.search
                        onTextEdited: sheet.search = text
                    }
                }
            }
        }

        Row {
            id: columns
            width: stack.width
            height: stack.height - headerRow.height - footer.height - 2 * stack.spacing
            spacing: 14
            Repeater {
                model: sheetModel.sections
                delegate: NameColumn {
                    required property string modelData
                    width: (columns.width - 2 * columns.spacing) / 3
                    height: columns.height
                    appModel: sheet.appModel
                    section: modelData
                    search: sheet.search
                    active: sheet.visible
                    onSearchCleared: sheet.search = ""
                }
            }
        }

        Item {
            id: footer
            width: stack.width
            height: Math.max(restoreButton.implicitHeight, footnote.implicitHeight)
            // While the pointer rests over the footer, Restore keeps its width: its title
            // counts the deleted names, which a restore or a delete changes, and its leading
            // edge would move from under the pointer.
            HoverHandler { id: footerPointer }
            BarPin { id: pin; pointer: footerPointer }
            property real restoreWidth
            Binding on restoreWidth {
                when: !pin.holding
                value: restoreButton.implicitWidth
                restoreMode: Binding.RestoreNone
            }
            Text {
                id: footnote
                width: parent.width - buttons.width - 18
                anchors.verticalCenter: parent.verticalCenter
                text: "New genres, vibes and origins are written to a song's Comments as tags (for example +AfrikaansRock;). The Genre field is never changed."
                color: Theme.textTertiary
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                GlassButton {
                    id: restoreButton
                    objectName: "restoreNames"
                    width: footer.restoreWidth
                    onWidthChanged: clip = width < implicitWidth
                    onImplicitWidthChanged: clip = width < implicitWidth
                    text: sheetModel.restoreLabel
                    enabled: sheetModel.restoreEnabled
                    help: "Bring back the starting vibes and origins you deleted"
                    onClicked: sheetModel.restore()
                }
                GlassButton {
                    id: doneButton
                    objectName: "done"
                    text: "Done"
                    onClicked: sheet.dismissed()
                }
            }
        }
    }



    // The corner grip lies in the popup's own item, over the content and the background:
    // the content reaches the padding and would take the press, and a child of the
    // background lies under both. The sheet's size binds to the sizer's stored size and
    // the grip only writes that, so the grip, anchored to the corner, follows the size.
    Component.onCompleted: gripComponent.createObject(sheet.contentItem.parent)
    Component {
        id: gripComponent
        MouseArea {
            objectName: "sizeGrip"
            z: 100
            width: 18
            height: 18
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            cursorShape: Qt.SizeFDiagCursor
            preventStealing: true
            property point start
            property size startSize
            onPressed: (mouse) => {
                start = mapToItem(null, mouse.x, mouse.y)
                startSize = Qt.size(sheet.width, sheet.height)
            }
            // The sheet stays centred, so it grows by twice the pointer's way and its
            // corner stays under the pointer.
            onPositionChanged: (mouse) => {
                const p = mapToItem(null, mouse.x, mouse.y)
                sizer.width = Math.max(sizer.minWidth, startSize.width + 2 * (p.x - start.x))
                sizer.height = Math.max(sizer.minHeight, startSize.height + 2 * (p.y - start.y))
            }
            // Two strokes across the corner, kept inside the sheet's rounded edge.
            Repeater {
                model: [{ across: 25, length: 7 }, { across: 18, length: 15 }]
                Rectangle {
                    required property var modelData
                    x: modelData.across / 2 - width / 2
                    y: modelData.across / 2 - height / 2
                    width: modelData.length
                    height: 1.2
                    rotation: -45
                    color: Theme.textTertiary
                    opacity: 0.6
                }
            }
        }
    }
}
