import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The app's spinner: light spokes that fade round the circle, drawn for the dark palette
// (the stock indicator is dark and disappears on the window). Set its size with width
// and height or implicitWidth and implicitHeight; it fades out while not running.
BusyIndicator {
    id: control
    // The spokes' colour; a spinner on a coloured capsule may ask for white.
    property color color: Theme.textSecondary

    implicitWidth: 16
    implicitHeight: 16
    padding: 0
    background: null

    contentItem: Item {
        id: wheel
        readonly property real side: Math.min(control.availableWidth, control.availableHeight)
        implicitWidth: 16
        implicitHeight: 16
        opacity: control.running ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Item {
            id: spokes
            anchors.centerIn: parent
            width: wheel.side
            height: wheel.side

            Repeater {
                model: 8
                Rectangle {
                    required property int index
                    // A spoke from a third of the radius out to the rim.
                    x: (spokes.width - width) / 2
                    y: 0
                    width: Math.max(1.5, spokes.width * 0.13)
                    height: spokes.height * 0.3
                    radius: width / 2
                    antialiasing: true
                    color: control.color
                    opacity: 1 - index / 9
                    transform: Rotation {
                        origin.x: width / 2
                        origin.y: spokes.height / 2
                        angle: -index * 45
                    }
                }
            }

            RotationAnimator on rotation {
                running: control.running && control.visible
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }
    }
}
