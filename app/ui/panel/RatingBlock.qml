import QtQuick
import Tavorin.Ui

// "RATING": the star pills, then favourite and dislike; each cycles off, green, red.
Row {
    id: block
    required property FilterPanelModel panel
    spacing: 10

    SectionLabel {
        label: "Rating"
        anchors.verticalCenter: parent.verticalCenter
    }
    Row {
        spacing: 6
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: 6
            delegate: TriPill {
                required property int index
                objectName: "rating" + index
                title: block.panel.ratingTitles[index]
                pillState: block.panel.ratingStates[index]
                opacity: block.panel.ratingOpacities[index]
                onClicked: block.panel.cycleRating(index)
            }
        }
        Item {
            width: 5
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                x: 2
                width: 1
                height: 18
                color: Theme.controlBorder
            }
        }
        Repeater {
            model: 2
            delegate: TriPill {
                required property int index
                readonly property int slot: 6 + index
                objectName: index === 0 ? "favorite" : "disliked"
                title: block.panel.ratingTitles[slot]
                help: block.panel.ratingHelps[slot]
                pillState: block.panel.ratingStates[slot]
                opacity: block.panel.ratingOpacities[slot]
                onClicked: block.panel.cycleRating(slot)
            }
        }
    }
}
