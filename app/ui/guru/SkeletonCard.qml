import QtQuick
import Tavorin.Ui

// A pulsing placeholder shaped like a card, shown while the first search runs.
Item {
    id: skeleton
    property real delay: 0
    implicitHeight: column.implicitHeight + 20
    opacity: 0.35

    // The wait before the first pulse holds the opacity with an animation rather than a
    // pause: a run that starts with a pause, begun again right after an earlier one was
    // stopped, can leave Qt's animation clock stopped twice.
    SequentialAnimation on opacity {
        running: skeleton.visible
        NumberAnimation { from: 0.35; to: 0.35; duration: skeleton.delay * 1000 }
        SequentialAnimation {
            loops: Animation.Infinite
            NumberAnimation { from: 0.35; to: 1; duration: 900; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1; to: 0.35; duration: 900; easing.type: Easing.InOutQuad }
        }
    }
    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
        Rectangle { width: parent.width; height: width; radius: 12; color: Theme.alpha("white", 0.06) }
        Rectangle { width: parent.width - 30; height: 12; radius: 4; color: Theme.alpha("white", 0.07) }
        Rectangle { width: parent.width - 60; height: 10; radius: 4; color: Theme.alpha("white", 0.05) }
    }
}
