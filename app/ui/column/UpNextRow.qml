import QtQuick
import Tavorin.Ui

// One queued song: cover, title, artist with the Guru reason and the rating badge, and
// while the pointer is over it the play-next, Guru and remove buttons. A click shows the
// song in the this-song panel; it can be dragged to a new place in Up Next.
Item {
    id: row
    required property UpNextView view
    required property int index
    required property string id
    required property string title
    required property string artist
    required property string placeholder
    required property url cover
    required property bool isFirst
    required property string reason
    required property string badge
    required property string badgeTone
    required property string badgeHelp
    required property bool selected
    // Drag state of the list: the row dragged, where it would land, and its pull.
    property int dragFrom: -1
    property int dragTo: -1
    property real pull: 0
    readonly property bool dragged: dragFrom === index
    readonly property bool hovering: hover.hovered && dragFrom < 0

    signal windowRequested(string id)
    signal dragMoved(int from, real dy)
    signal dragEnded(int from, real dy)

    objectName: "row:" + id
    Component.onCompleted: view.requestCover(id)
    implicitHeight: 56
    z: dragged ? 2 : 1
    opacity: view.dimmed ? 0.45 : 1

    // Rows between the dragged row and its landing place step aside.
    readonly property real shift: dragFrom < 0 || dragged ? 0
                                 : dragFrom < index && index <= dragTo ? -height
                                 : dragTo <= index && index < dragFrom ? height : 0
    transform: Translate {
        y: row.dragged ? row.pull : row.shift
        Behavior on y { enabled: !row.dragged; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }

    RowBackground {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        highlight: row.selected ? "selected" : row.hovering || row.dragged ? "hovered" : "none"
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    RowCoverView {
        id: coverView
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        source: row.cover
        placeholder: row.placeholder
    }
    Column {
        id: texts
        anchors.left: coverView.right
        anchors.leftMargin: 10
        anchors.right: buttons.visible ? buttons.left : parent.right
        anchors.rightMargin: buttons.visible ? 4 : 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.title
            color: Theme.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Row {
            id: second
            width: parent.width
            spacing: 4
            readonly property real fixed: (reasonText.visible ? reasonDot.implicitWidth + reasonText.implicitWidth + 8 : 0)
                                          + badgeDot.implicitWidth + badgeText.implicitWidth + 8
            Text {
                textFormat: Text.PlainText
                width: Math.min(implicitWidth, Math.max(0, second.width - second.fixed))
                text: row.artist
                color: Theme.textSecondary
                font.pixelSize: 12
                elide: Text.ElideRight
            }
            Text {
                id: reasonDot
                visible: row.reason !== ""
                text: "\u00B7"
                color: Theme.textSecondary
                font.pixelSize: 12
            }
            Text {
                id: reasonText
                textFormat: Text.PlainText
                visible: row.reason !== ""
                width: Math.min(implicitWidth, second.width / 2)
                text: row.reason
                color: Theme.alpha(Theme.green, 0.85)
                font.pixelSize: 12
                elide: Text.ElideRight
            }
            Text {
                id: badgeDot
                text: "\u00B7"
                color: Theme.textSecondary
                font.pixelSize: 12
            }
            Text {
                id: badgeText
                textFormat: Text.PlainText
                objectName: "badge"
                text: row.badge
                color: row.badgeTone === "stars" ? Theme.yellow
                     : row.badgeTone === "crowd" ? Theme.alpha(Theme.yellow, 0.55) : Theme.textTertiary
                font.pixelSize: 12
                HoverHandler { id: badgeHover }
                HoverHelp { text: row.badgeHelp; hovered: badgeHover.hovered }
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        visible: opacity > 0
        opacity: row.hovering ? 1 : 0
        // Shown only under the pointer, they are the pointer's alone: a click leaves no
        // focus on them to act on once they are gone, and Tab passes them by.
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        HoverCircle {
            objectName: "playNextButton"
            focusPolicy: Qt.NoFocus
            visible: !row.isFirst
            symbol: "text.line.first.and.arrowtriangle.forward"
            help: "Play next"
            onClicked: row.view.playNext(row.id)
        }
        HoverCircle {
            objectName: "guruButton"
            focusPolicy: Qt.NoFocus
            guru: true
            symbol: "sparkles"
            help: "Guru Discover: songs like this in Apple Music"
            onClicked: row.windowRequested(row.view.run("guruDiscover", row.id))
        }
        HoverCircle {
            objectName: "removeButton"
            focusPolicy: Qt.NoFocus
            symbol: "xmark"
            help: "Remove from queue"
            onClicked: row.view.remove(row.id)
        }
    }

    HoverHandler { id: hover }
    TapHandler {
        onTapped: row.view.select(row.id)
    }
    DragHandler {
        id: drag
        target: null
        xAxis.enabled: false
        onTranslationChanged: if (active) row.dragMoved(row.index, translation.y)
        onActiveChanged: if (!active) row.dragEnded(row.index, translation.y)
    }
}
