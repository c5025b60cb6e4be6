import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The palette names as pill groups (see NameGroupsModel): open sections as rows with a
// title on the left, folded ones as inline units; every pill has a Hide / Show menu.
Column {
    id: view
    required property NameGroupsModel groups

    spacing: 0

    ThemedMenu {
        id: pillMenu
        property string nameKey
        ThemedMenuItem {
            id: pillMenuItem
            objectName: "pillMenuItem"
            onTriggered: view.groups.toggleShown(pillMenu.nameKey)
        }
    }
    function openMenu(item, key, text) {
        pillMenu.nameKey = key
        pillMenuItem.text = text
        pillMenu.popup(item, 0, item.height + 4)
    }

    Repeater {
        model: view.groups.blocks
        delegate: Column {
            id: block
            required property string key
            required property string kind
            required property string section
            required property bool ruleAbove
            required property int spaceBelow
            required property string title
            required property string help
            required property QtObject items

            width: view.width
            objectName: "block:" + key

            Item {
                visible: block.ruleAbove
                width: parent.width
                height: 29
                Rectangle {
                    y: 14
                    width: parent.width
                    height: 1
                    color: Theme.panelBorder
                }
            }

            Row {
                visible: block.kind === "row"
                width: parent.width
                spacing: 10

                SectionHeader {
                    visible: block.kind === "row"
                    groups: view.groups
                    section: block.section
                    title: block.title
                    help: block.help
                    folded: false
                    inlineUnit: false
                    first: true
                }
                Loader {
                    active: block.kind === "row"
                    width: parent.width - 82
                    sourceComponent: flowComponent
                }
            }
            Loader {
                active: block.kind === "flow"
                width: parent.width
                sourceComponent: flowComponent
            }
            Item {
                width: 1
                height: block.spaceBelow
            }

            Component {
                id: flowComponent
                FlowLayout {
                    id: flow
                    objectName: "flow:" + block.key
                    spacing: 6
                    lineSpacing: 6
                    animated: true
                    // A part that moves within the list (a hidden genre shown again joins the
                    // regular pills) only changes the order of the children, which the layout
                    // does not notice by itself.
                    Connections {
                        target: block.items
                        function onRowsMoved() { Qt.callLater(flow.forceLayout) }
                    }
                    Repeater {
                        model: block.items
                        delegate: Loader {
                            id: part
                            required property var model
                            sourceComponent: model.kind === "pill" || model.kind === "noVibe" ? pillPart
                                           : model.kind === "header" ? headerPart
                                           : model.kind === "marker" ? markerPart
                                           : model.kind === "more" ? morePart
                                           : cyclerPart
                            Component {
                                id: pillPart
                                TriPill {
                                    id: pill
                                    objectName: part.model.kind === "noVibe" ? "noVibe" : "pill:" + part.model.nameKey
                                    title: part.model.title
                                    pillState: part.model.pillState
                                    count: part.model.count
                                    help: part.model.help
                                    italic: part.model.kind === "noVibe"
                                    maxWidth: flow.width
                                    opacity: part.model.opacity
                                    onClicked: part.model.kind === "noVibe" ? view.groups.cycleNoVibe()
                                                                            : view.groups.cycleName(part.model.nameKey)
                                    ContextTap {
                                        enabled: part.model.kind === "pill"
                                        onMenuRequested: view.openMenu(pill, part.model.nameKey, part.model.menuText)
                                    }
                                }
                            }
                            Component {
                                id: headerPart
                                SectionHeader {
                                    groups: view.groups
                                    section: part.model.section
                                    title: part.model.title
                                    help: part.model.help
                                    folded: part.model.folded
                                    inlineUnit: true
                                    first: part.model.first
                                }
                            }
                            Component {
                                id: markerPart
                                Item {
                                    objectName: "hiddenMarker"
                                    width: 14
                                    height: 32
                                    SymbolIcon {
                                        anchors.centerIn: parent
                                        name: "chevron.right"
                                        size: 9
                                        color: view.groups.accent
                                    }
                                    HoverHelp { text: part.model.help; hovered: markerHover.hovered }
                                    HoverHandler { id: markerHover }
                                }
                            }
                            Component {
                                id: morePart
                                AbstractButton {
                                    id: more
                                    objectName: "moreGenres"
                                    implicitWidth: moreRow.implicitWidth + 10
                                    implicitHeight: 32
                                    hoverEnabled: true
                                    focusPolicy: Qt.TabFocus
                                    Accessible.role: Accessible.Button
                                    Accessible.name: part.model.title
                                    Accessible.description: part.model.help
                                    onClicked: view.groups.toggleAllGenres()
                                    HoverHelp { text: part.model.help; hovered: more.hovered }
                                    background: null
                                    contentItem: Item {
                                        Row {
                                            id: moreRow
                                            x: 10
                                            spacing: 5
                                            anchors.verticalCenter: parent.verticalCenter
                                            SymbolIcon {
                                                name: part.model.symbol
                                                size: 9
                                                color: Theme.textSecondary
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                            Text {
                                                textFormat: Text.PlainText
                                                text: part.model.title
                                                color: more.hovered ? Qt.lighter(view.groups.accent, 1.15) : view.groups.accent
                                                font.pixelSize: 11
                                                font.weight: Font.Black
                                                font.letterSpacing: 0.6
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                        }
                                    }
                                }
                            }
                            Component {
                                id: cyclerPart
                                SortCycler {
                                    groups: view.groups
                                    section: part.model.section
                                    label: part.model.title
                                    help: part.model.help
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
