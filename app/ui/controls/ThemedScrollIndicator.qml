import QtQuick
import QtQuick.Templates as T

// The scroll indicator of the app's menus: the Basic style's thin bar that shows while the
// list moves and fades out 450 ms after. As in ThemedScrollBar, the wait before the fade
// holds the bar's opacity with an animation rather than a pause: a fade that starts with a
// pause, begun again right after an earlier one was stopped, can leave Qt's animation clock
// stopped twice ("QUnifiedTimer::stopAnimationDriver: driver is not running").
T.ScrollIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 2

    contentItem: Rectangle {
        implicitWidth: 2
        implicitHeight: 2

        color: control.palette.mid
        visible: control.size < 1.0
        opacity: 0.0

        states: State {
            name: "active"
            when: control.active
            PropertyChanges { control.contentItem.opacity: 0.75 }
        }

        transitions: Transition {
            from: "active"
            SequentialAnimation {
                NumberAnimation { target: control.contentItem; property: "opacity"; to: 0.75; duration: 450 }
                NumberAnimation { target: control.contentItem; property: "opacity"; to: 0.0; duration: 200 }
            }
        }
    }
}
