import QtQuick
import Tavorin.Ui

// Five clickable stars with a hover preview and the rating's word. `stars` is 0…5, or
// undefined when there is no song to rate (then the stars neither react to the pointer
// nor take clicks, and the word keeps its place unseen). A click reports the star
// through `rate`.
Row {
    id: rating
    property var stars: undefined
    property real size: 16
    property var hovered: undefined

    signal rate(int stars)

    readonly property bool hasSong: stars !== undefined && stars !== null
    readonly property bool previewing: hasSong && hovered !== undefined
    readonly property int shown: previewing ? hovered : (hasSong ? stars : 0)

    spacing: 8
    enabled: hasSong

    Row {
        spacing: 1
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: 5
            delegate: Item {
                id: star
                required property int index
                readonly property int n: index + 1
                readonly property bool filled: rating.shown >= n
                width: rating.size + 4
                height: rating.size + 4
                objectName: "star" + n
                Accessible.role: Accessible.Button
                Accessible.name: RatingWords.starAccessibleName(n)

                SymbolIcon {
                    anchors.centerIn: parent
                    name: star.filled ? "star.fill" : "star"
                    size: rating.size
                    color: star.filled ? (rating.previewing ? Theme.alpha(Theme.yellow, 0.7) : Theme.yellow)
                                       : Qt.rgba(110 / 255, 110 / 255, 118 / 255, 1)
                }
                HoverHelp { text: RatingWords.starHelp(star.n); hovered: area.containsMouse && rating.hasSong }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: rating.hasSong
                    onContainsMouseChanged: {
                        if (containsMouse)
                            rating.hovered = star.n
                        else if (rating.hovered === star.n)
                            rating.hovered = undefined
                    }
                    onClicked: rating.rate(star.n)
                }
            }
        }
    }

    Item {
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(word.implicitWidth, reserve.advanceWidth, reserveOther.advanceWidth)
        height: word.implicitHeight
        TextMetrics { id: reserve; font: word.font; text: "Awesome" }
        TextMetrics { id: reserveOther; font: word.font; text: "Unrated" }
        Text {
            id: word
            textFormat: Text.PlainText
            objectName: "ratingWord"
            text: RatingWords.word(rating.shown)
            opacity: rating.hasSong || rating.previewing ? (rating.previewing ? 0.8 : 1) : 0
            color: rating.shown === 1 ? Theme.red : Theme.textSecondary
            font.pixelSize: Math.max(rating.size * 0.6, 12)
            font.weight: Font.DemiBold
        }
    }
}
