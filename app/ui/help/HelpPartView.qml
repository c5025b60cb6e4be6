import QtQuick
import Tavorin.Ui

// One block of a help page: a card of bullets (styled text, the search highlight) or of
// key rows, or the About or feedback card. `part` is one of the page model's parts.
Item {
    id: block
    property var part
    property color tint: Theme.blue
    property string query: ""
    // The page's model, which tells whether a bullet holds the query.
    property HelpPageModel page
    // Drawn while this block's heading flashes.
    property bool flashing: false

    implicitHeight: loader.implicitHeight

    Loader {
        id: loader
        width: block.width
        sourceComponent: block.part.kind === "about" ? aboutCard
                       : block.part.kind === "feedback" ? feedbackCard
                       : block.part.kind === "keys" ? keysCard : bulletsCard
    }

    Rectangle {
        objectName: "flashRing"
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 2
        border.color: block.tint
        opacity: block.flashing ? 1 : 0
        // Shown at once, faded out.
        Behavior on opacity { enabled: !block.flashing; NumberAnimation { duration: 600; easing.type: Easing.OutCubic } }
    }

    Component {
        id: aboutCard
        HelpAboutCard {}
    }
    Component {
        id: feedbackCard
        HelpFeedbackCard {}
    }

    component CardFrame: Rectangle {
        radius: 14
        color: Theme.alpha(Theme.panel, 0.85)
        border.color: Theme.panelBorder
        border.width: 1
    }

    Component {
        id: bulletsCard
        CardFrame {
            implicitHeight: bullets.implicitHeight + 36
            Column {
                id: bullets
                x: 18
                y: 18
                width: parent.width - 36
                spacing: 9
                Text {
                    visible: block.part.heading !== ""
                    width: parent.width
                    text: block.part.heading
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 15
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Repeater {
                    model: block.part.items
                    delegate: Item {
                        id: bullet
                        required property var modelData
                        readonly property bool highlighted: block.page ? block.page.highlights(modelData.raw, block.query) : false
                        objectName: highlighted ? "highlightedBullet" : "bullet"
                        width: bullets.width
                        implicitHeight: itemText.implicitHeight + (highlighted ? 6 : 0)
                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            color: bullet.highlighted ? Theme.alpha(Theme.orange, 0.14) : "transparent"
                        }
                        Rectangle {
                            x: bullet.highlighted ? 6 : 0
                            y: itemText.y + itemText.baselineOffset - 6
                            width: 5
                            height: 5
                            radius: 2.5
                            color: Theme.alpha(block.tint, 0.85)
                        }
                        TextEdit {
                            id: itemText
                            x: (bullet.highlighted ? 6 : 0) + 14
                            y: bullet.highlighted ? 3 : 0
                            width: bullet.width - x - (bullet.highlighted ? 6 : 0)
                            text: bullet.modelData.text
                            textFormat: TextEdit.RichText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            color: Theme.alpha(Theme.text, 0.92)
                            selectionColor: Theme.alpha(Theme.blue, 0.5)
                            font.pixelSize: 14
                            onLinkActivated: (link) => HelpText.openLink(link)
                            HoverHandler {
                                cursorShape: itemText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: capsCell
        KeyCaps { tokens: parent ? parent.row.tokens : [] }
    }
    Component {
        id: descriptionCell
        Text {
            text: parent ? parent.row.description : ""
            textFormat: Text.PlainText
            color: Theme.alpha(Theme.text, 0.92)
            font.pixelSize: 14
        }
    }

    Component {
        id: keysCard
        CardFrame {
            implicitHeight: keys.implicitHeight + 36
            Column {
                id: keys
                x: 18
                y: 18
                width: parent.width - 36
                spacing: 9
                Text {
                    text: block.part.heading
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 15
                    font.bold: true
                }
                Grid {
                    columns: 2
                    columnSpacing: 18
                    rowSpacing: 8
                    verticalItemAlignment: Grid.AlignVCenter
                    // A grid fills row by row: cells alternate key caps and description.
                    Repeater {
                        model: block.part.keys.length * 2
                        delegate: Loader {
                            required property int index
                            readonly property var row: block.part.keys[Math.floor(index / 2)]
                            sourceComponent: index % 2 === 0 ? capsCell : descriptionCell
                        }
                    }
                }
            }
        }
    }
}
