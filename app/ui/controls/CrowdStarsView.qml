import QtQuick
import Tavorin.Ui

// The crowd's estimate for a song, read-only: whole stars, the score and a tooltip.
Row {
    id: crowd
    property real score: 0
    property real size: 12
    readonly property int stars: RatingWords.crowdStars(score)

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: RatingWords.crowdHelp(score)

    HoverHelp { text: RatingWords.crowdHelp(crowd.score); hovered: hover.hovered }
    HoverHandler { id: hover }

    Text {
        text: "Crowd"
        color: Theme.textSecondary
        anchors.verticalCenter: parent.verticalCenter
    }
    Row {
        spacing: 1
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: 5
            delegate: SymbolIcon {
                required property int index
                name: index + 1 <= crowd.stars ? "star.fill" : "star"
                size: crowd.size
                color: index + 1 <= crowd.stars ? Theme.yellow : Theme.alpha("white", 0.18)
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        text: RatingWords.crowdScoreText(crowd.score)
        color: Theme.textSecondary
        anchors.verticalCenter: parent.verticalCenter
    }
}
