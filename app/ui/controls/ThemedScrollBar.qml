import QtQuick
import QtQuick.Templates as T
import Tavorin.Ui

// The scroll bar of the app's lists and sheets: the Basic style's look and fade, a thin
// rounded bar that shows while the list moves, is hovered or held, and fades out 450 ms
// after. The wait before the fade holds the bar's opacity with an animation rather than a
// pause: a fade that starts with a pause, begun again right after an earlier one was
// stopped, can leave Qt's animation clock stopped twice ("QUnifiedTimer::stopAnimationDriver:
// driver is not running").
T.ScrollBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 2
    visible: control.policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        implicitWidth: control.interactive ? 6 : 2
        implicitHeight: control.interactive ? 6 : 2

        radius: width / 2
        // Light on the dark background, and lighter still while held for a drag (the
        // style's own pressed colour is a dark grey, nearly the background's).
        color: control.pressed ? Theme.text : control.palette.mid
        opacity: 0.0

        states: State {
            name: "active"
            when: control.policy === T.ScrollBar.AlwaysOn || (control.active && control.size < 1.0)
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
