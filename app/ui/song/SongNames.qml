import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The shown song's names as pills by section: a click moves the song's mark one step.
Column {
    id: names
    required property SongNamesModel groups

    spacing: 10

    Repeater {
        model: names.groups.sections
        delegate: Row {
            id: section
            required property string key
            required property string title
            required property string help
            required property bool folded
            objectName: "songSection:" + key
            width: names.width
            spacing: 10

            AbstractButton {
                id: header
                objectName: "songHeader:" + section.key
                width: 72
                height: 32
                hoverEnabled: true
                onClicked: names.groups.toggleFold(section.key)
                HoverHelp { text: section.help; hovered: header.hovered }
                background: null
                contentItem: Row {
                    spacing: 4
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: section.folded ? "chevron.right" : "chevron.down"
                        size: 9
                        color: Theme.green
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: section.title
                        color: Theme.green
                        font.pixelSize: 11
                        font.weight: Font.Black
                        font.letterSpacing: 0.6
                    }
                }
            }
            FlowLayout {
                id: flow
                width: section.width - 82
                spacing: 6
                lineSpacing: 6
                Repeater {
                    model: names.groups.itemsOf(section.key)
                    delegate: Loader {
                        id: part
                        required property var model
                        sourceComponent: model.kind === "pill" ? pillPart : model.kind === "marker" ? markerPart : morePart
                        Component {
                            id: pillPart
                            TriPill {
                                objectName: "songPill:" + part.model.nameKey
                                title: part.model.title
                                pillState: part.model.pillState
                                help: part.model.help
                                maxWidth: flow.width
                                accent: part.model.accent ? Theme.purple : undefined
                                opacity: part.model.opacity
                                onClicked: names.groups.toggle(part.model.nameKey)
                            }
                        }
                        Component {
                            id: markerPart
                            Item {
                                width: 14
                                height: 32
                                SymbolIcon {
                                    anchors.centerIn: parent
                                    name: "chevron.right"
                                    size: 11
                                    color: Theme.green
                                }
                                HoverHandler { id: markerHover }
                                HoverHelp { text: part.model.help; hovered: markerHover.hovered }
                            }
                        }
                        Component {
                            id: morePart
                            PlainButton {
                                height: 32
                                text: part.model.title
                                help: part.model.help
                                color: Theme.green
                                size: 12
                                onClicked: names.groups.toggleAllGenres()
                            }
                        }
                    }
                }
            }
        }
    }
}
