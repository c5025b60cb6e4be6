import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The What-to-play panel: whose ratings count, stars, favourite and dislike, the Guru
// banner, the chips of every filter in force, the genre, vibe and origin pills and the
// years. It keeps no copy of the filter: every click goes to the app model.
Rectangle {
    id: root
    required property QtObject appModel
    property bool editingNames: false
    readonly property alias panel: panelModel
    readonly property alias groups: groupsModel

    implicitHeight: stack.implicitHeight + 20 + 22
    radius: 20
    color: Theme.panel
    border.width: 1.5
    border.color: Theme.alpha(Theme.blue, 0.35)

    FilterPanelModel {
        id: panelModel
        appModel: root.appModel
    }
    NameGroupsModel {
        id: groupsModel
        appModel: root.appModel
        foldScope: ""
        collapsible: true
        noVibePill: true
    }

    Column {
        id: stack
        x: 22
        y: 20
        width: root.width - 44
        spacing: 18

        // ---- Header: the first of four layouts that fits.
        Item {
            id: header
            objectName: "header"
            width: parent.width
            readonly property real flexMin: 8
            readonly property real oneRowWidth: titleBlock.implicitWidth + 14 + 8 + ratingBlock.implicitWidth + 14
                                                + flexMin + 14 + genreButtons.implicitWidth + 10 + 14 + controls.implicitWidth
            readonly property real oneRowNoGenres: titleBlock.implicitWidth + 14 + 8 + ratingBlock.implicitWidth + 14
                                                   + flexMin + 14 + controls.implicitWidth
            readonly property real topRowWidth: titleBlock.implicitWidth + 14 + flexMin + 14 + genreButtons.implicitWidth
                                                + 10 + 14 + controls.implicitWidth
            readonly property int layout: oneRowWidth <= width ? 1 : oneRowNoGenres <= width ? 2
                                           : topRowWidth <= width ? 3 : 4
            readonly property bool twoRows: layout >= 3
            readonly property bool showsGenreButtons: layout === 1 || layout === 3
            readonly property real rowHeight: Math.max(titleBlock.implicitHeight, controls.implicitHeight,
                                                       twoRows ? 0 : ratingBlock.implicitHeight)
            height: twoRows ? rowHeight + 12 + ratingBlock.implicitHeight : rowHeight

            TitleBlock {
                id: titleBlock
                panel: panelModel
                y: (header.rowHeight - height) / 2
            }
            RatingBlock {
                id: ratingBlock
                panel: panelModel
                x: header.twoRows ? 0 : titleBlock.implicitWidth + 14 + 8
                y: header.twoRows ? header.rowHeight + 12 : (header.rowHeight - height) / 2
            }
            Row {
                id: genreButtons
                objectName: "genreButtons"
                visible: header.showsGenreButtons
                spacing: 16
                x: controls.x - 14 - 10 - implicitWidth
                y: (header.rowHeight - height) / 2
                PlainButton {
                    objectName: "selectAll"
                    text: "Select all"
                    help: "Applies to the genres shown"
                    onClicked: panelModel.selectAllGenres()
                }
                PlainButton {
                    objectName: "unselectAll"
                    text: "Unselect all"
                    help: "Applies to the genres shown"
                    onClicked: panelModel.unselectAllGenres()
                }
                PlainButton {
                    objectName: "invert"
                    text: "Invert"
                    help: "Applies to the genres shown"
                    onClicked: panelModel.invertGenres()
                }
            }
            Row {
                id: controls
                objectName: "controls"
                spacing: 14
                x: header.width - implicitWidth
                y: (header.rowHeight - height) / 2
                PlainButton {
                    objectName: "clearAll"
                    dismissive: true
                    text: "Clear all filters"
                    weight: Font.DemiBold
                    enabled: panelModel.clearAllEnabled
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: panelModel.clearAll()
                }
                NameSearch {
                    id: nameSearch
                    panel: panelModel
                    anchors.verticalCenter: parent.verticalCenter
                }
                PlainButton {
                    objectName: "editNames"
                    text: "Edit"
                    weight: Font.DemiBold
                    help: "Edit genres, vibes and origins"
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: root.editingNames = true
                }
            }
        }

        // ---- Guru banner.
        Rectangle {
            id: banner
            objectName: "guruBanner"
            visible: panelModel.guruActive
            width: parent.width
            height: bannerRow.implicitHeight + 18
            radius: 10
            color: Theme.alpha(Theme.purple, 0.12)
            border.width: 1
            border.color: Theme.alpha(Theme.purple, 0.45)
            Row {
                id: bannerRow
                x: 12
                y: 9
                width: parent.width - 24
                spacing: 10
                SymbolIcon {
                    name: "sparkles"
                    size: 13
                    color: Theme.purple
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "bannerText"
                    width: parent.width - 10 - 16 - 10 - endGuru.implicitWidth
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    color: Theme.text
                    font.pixelSize: 13
                    text: panelModel.bannerRich
                }
                PlainButton {
                    id: endGuru
                    objectName: "endGuru"
                    text: panelModel.endButtonTitle
                    size: 13
                    weight: Font.DemiBold
                    help: "Back to your filters (applies after this song)"
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: panelModel.endGuru()
                }
            }
        }

        // ---- Active filters.
        FlowLayout {
            id: chips
            objectName: "chips"
            visible: panelModel.chips.count > 0
            width: parent.width
            spacing: 6
            lineSpacing: 6
            animated: true
            Repeater {
                model: panelModel.chips
                delegate: FilterChip {
                    required property var model
                    objectName: "chip:" + model.key
                    title: model.title
                    color: model.color
                    onClicked: panelModel.clearChip(model.key)
                }
            }
        }

        // ---- Genres, vibes and origins.
        NameGroups {
            objectName: "nameGroups"
            width: parent.width
            groups: groupsModel
        }

        // ---- Released & added.
        YearsSection {
            objectName: "yearsSection"
            width: parent.width
            panel: panelModel
            opacity: panelModel.sectionOpacity
        }
    }
}
