import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The name search of the panel's header: the chip of a search in force (edit, clear) and
// the round search button with its popover. Typing narrows nothing until the popover
// closes, however it closes.
Row {
    id: search
    required property FilterPanelModel panel
    property string draft: ""
    readonly property alias popupOpen: popover.visible

    spacing: 14

    function openPopover() {
        if (!popover.visible)
            popover.open()
    }

    Rectangle {
        id: chip
        objectName: "searchChip"
        visible: search.panel.searchActive
        anchors.verticalCenter: parent.verticalCenter
        height: 26
        width: chipRow.implicitWidth + 20
        radius: height / 2
        color: "transparent"
        border.width: 1.5
        border.color: Theme.blue

        Row {
            id: chipRow
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            AbstractButton {
                id: editButton
                objectName: "searchChipEdit"
                implicitWidth: Math.min(chipText.implicitWidth, 140)
                implicitHeight: chipText.implicitHeight
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: "Edit the search"
                onClicked: search.openPopover()
                HoverHelp { text: "Edit the search"; hovered: editButton.hovered }
                background: null
                contentItem: Text {
                    id: chipText
                    textFormat: Text.PlainText
                    text: search.panel.search
                    elide: Text.ElideRight
                    color: Theme.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            AbstractButton {
                id: clearButton
                objectName: "searchChipClear"
                implicitWidth: 14
                implicitHeight: 14
                anchors.verticalCenter: parent.verticalCenter
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: "Clear the search"
                onClicked: search.panel.clearSearch()
                HoverHelp { text: "Clear the search"; hovered: clearButton.hovered }
                background: null
                contentItem: SymbolIcon { name: "xmark"; size: 11; color: Theme.text }
            }
        }
    }

    AbstractButton {
        id: searchButton
        objectName: "searchButton"
        width: 28
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: search.panel.searchHelp
        onClicked: popover.visible ? popover.close() : popover.open()
        HoverHelp { text: search.panel.searchHelp; hovered: searchButton.hovered && !popover.visible }

        background: Rectangle {
            radius: width / 2
            color: search.panel.searchActive ? Theme.blue
                                             : searchButton.hovered ? Theme.alpha(Theme.blue, 0.14) : "transparent"
            border.width: searchButton.visualFocus ? 2 : 0
            border.color: Theme.alpha(Theme.blue, 0.8)
        }
        contentItem: SymbolIcon {
            name: "magnifyingglass"
            size: 15
            color: search.panel.searchActive ? Theme.background : Theme.blue
        }

        ThemedPopover {
            id: popover
            objectName: "searchPopover"
            y: searchButton.height + 8
            // Opens leftwards from the button: it stands near the window's right edge, where
            // a wider popover would be squeezed and cut its clear button off.
            x: searchButton.width - width
            padding: 10
            focus: true
            onAboutToShow: search.draft = search.panel.search
            onOpened: {
                field.text = search.draft
                field.field.forceActiveFocus()
                field.field.selectAll()
            }
            onClosed: search.panel.commitSearch(search.draft)
            contentItem: SearchField {
                id: field
                objectName: "searchField"
                prompt: "Find any genre or tag"
                fieldWidth: 170
                onTextChanged: search.draft = text
                onAccepted: popover.close()
            }
        }
    }
}
