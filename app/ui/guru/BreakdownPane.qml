import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// "Why these songs": what the search found and from where, what the settings left out
// and which control brings it back, how many fit and how many show.
Rectangle {
    id: pane
    required property GuruDiscoverView view
    radius: 18
    color: Theme.alpha("white", 0.04)
    border.width: 1
    border.color: Theme.alpha("white", 0.07)

    Flickable {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        contentHeight: column.implicitHeight + 28
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 14
            y: 14
            width: pane.width - 28
            spacing: 12

            Text { text: "Why these songs"; color: Theme.text; font.pixelSize: 15; font.bold: true }

            Column {
                width: parent.width
                Repeater {
                    model: pane.view.breakdownRows
                    delegate: Item {
                        id: entry
                        required property var modelData
                        width: column.width
                        height: modelData.line ? 13 : rowContent.implicitHeight + 8
                        Rectangle {
                            visible: entry.modelData.line === true
                            y: 6
                            width: parent.width
                            height: 1
                            color: Theme.alpha("white", 0.08)
                        }
                        Row {
                            id: rowContent
                            visible: entry.modelData.line !== true
                            y: 4
                            spacing: 8
                            Text {
                                textFormat: Text.PlainText
                                width: 38
                                horizontalAlignment: Text.AlignRight
                                text: entry.modelData.count ?? ""
                                color: ({ purple: Theme.purple, secondary: Theme.textSecondary, green: Theme.green,
                                          primary: Theme.text })[entry.modelData.colour] ?? Theme.text
                                font.pixelSize: 13
                                font.bold: true
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 9
                            }
                            Column {
                                width: column.width - 46
                                spacing: 2
                                Text {
                                    textFormat: Text.PlainText
                                    width: parent.width
                                    text: entry.modelData.title ?? ""
                                    color: Theme.text
                                    font.pixelSize: 13
                                    font.weight: entry.modelData.bold ? Font.Bold : Font.DemiBold
                                    wrapMode: Text.Wrap
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    visible: text !== ""
                                    width: parent.width
                                    text: entry.modelData.detail ?? ""
                                    color: Theme.textSecondary
                                    font.pixelSize: 11
                                    wrapMode: Text.Wrap
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    visible: (entry.modelData.hint ?? "") !== ""
                                    width: parent.width
                                    text: "\u2192 " + (entry.modelData.hint ?? "")
                                    color: Qt.rgba(158 / 255, 75 / 255, 201 / 255, 1)
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                visible: !pane.view.hasLastFM
                width: parent.width
                height: prompt.implicitHeight + 20
                radius: 8
                color: Theme.alpha(Theme.orange, 0.1)
                Row {
                    id: prompt
                    x: 10
                    y: 10
                    spacing: 8
                    SymbolIcon { name: "sparkles"; size: 12; color: Theme.orange }
                    Column {
                        width: column.width - 46
                        spacing: 4
                        Text {
                            width: parent.width
                            text: "Last.fm isn't set up, so these come from Apple Music only, which leans to songs you already own."
                            color: Theme.textSecondary
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                        }
                        AbstractButton {
                            contentItem: Text { text: "Add a free Last.fm key\u2026"; color: Theme.blue; font.pixelSize: 12; font.weight: Font.DemiBold }
                            background: null
                            onClicked: pane.view.showLastFMKey()
                        }
                    }
                }
            }
            Text {
                width: parent.width
                text: "Pin a song to keep it when you change a control or ask for New Picks. Drag cards to set the play order."
                color: Theme.textSecondary
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
            LastFMLink {
                visible: pane.view.showsLastFmAttribution
                text: "Similar songs partly from Last.fm"
                size: 11
            }
            Text {
                width: parent.width
                text: "Songs found by several sources count once in the total. Changing a control updates these numbers at once, with no new lookups."
                color: Theme.textTertiary
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
    }
}
