import QtQuick
import Tavorin.Ui

// The year card: heading with the selection in words and its song count, the histogram,
// the two-knob slider, the axis, the quick picks and a footer. `box` holds what the
// panel model derived (title, value, songsText, counts, bounds, range, active, axis,
// picks); a knob move reports a range through `rangeChosen`, a pick its position.
Rectangle {
    id: card
    property var box: ({})
    default property alias footer: footerSlot.data

    signal rangeChosen(int lower, int upper)
    signal pickChosen(int index)

    readonly property int rangeLower: box.rangeLower !== undefined ? box.rangeLower : 0
    readonly property int rangeUpper: box.rangeUpper !== undefined ? box.rangeUpper : 0

    implicitHeight: content.implicitHeight + 28
    radius: 14
    color: Theme.panelRaised
    border.width: 1
    border.color: box.active ? Theme.alpha(Theme.blue, 0.45) : Theme.panelBorder

    Column {
        id: content
        x: 14
        y: 14
        width: card.width - 28
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, value.implicitHeight)
            SectionLabel {
                id: heading
                label: card.box.title || ""
                anchors.baseline: value.baseline
            }
            Text {
                id: value
                textFormat: Text.PlainText
                objectName: "timelineValue"
                anchors.right: songs.left
                anchors.rightMargin: 8
                text: card.box.value || ""
                color: card.box.active ? Theme.text : Theme.textSecondary
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Text {
                id: songs
                textFormat: Text.PlainText
                objectName: "timelineSongs"
                anchors.right: parent.right
                anchors.baseline: value.baseline
                text: card.box.songsText || ""
                color: Theme.textSecondary
                font.pixelSize: 12
            }
        }

        YearHistogram {
            objectName: "histogram"
            x: 10
            width: parent.width - 20
            height: 40
            counts: card.box.counts || ({})
            lower: card.box.boundsLower || 0
            upper: card.box.boundsUpper || 0
            selectionLower: card.rangeLower
            selectionUpper: card.rangeUpper
            Accessible.ignored: true
        }

        YearRangeSlider {
            objectName: "yearSlider"
            width: parent.width
            knob: 20
            boundsLower: card.box.boundsLower || 0
            boundsUpper: card.box.boundsUpper || 0
            lower: card.rangeLower
            upper: card.rangeUpper
            onLowerDragged: (year) => card.rangeChosen(year, Math.max(year, card.rangeUpper))
            onUpperDragged: (year) => card.rangeChosen(Math.min(year, card.rangeLower), year)
        }

        Item {
            width: parent.width
            height: 14
            Repeater {
                model: card.box.axis || []
                delegate: Text {
                    textFormat: Text.PlainText
                    required property string modelData
                    required property int index
                    text: modelData
                    color: Theme.textTertiary
                    font.pixelSize: 11
                    x: index === 0 ? 0 : index === 4 ? parent.width - width
                                                     : (parent.width - width) * index / 4
                }
            }
        }

        FlowLayout {
            width: parent.width
            spacing: 4
            lineSpacing: 4
            Repeater {
                model: card.box.picks || []
                delegate: QuickPick {
                    required property var modelData
                    required property int index
                    title: modelData.title
                    isOn: modelData.isOn
                    onClicked: card.pickChosen(index)
                }
            }
        }

        Item {
            id: footerSlot
            width: parent.width
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
    }
}
