import QtQuick
import Tavorin.Ui

// The indeterminate progress indicator as the desktop draws it: twelve spokes, fading
// behind the brightest, that turn one spoke at a time. Stepping (twelve steps a second)
// rather than turning smoothly also means the window is drawn twelve times a second
// while it spins, not at the display's full rate, which on a software renderer takes
// the cores a long task such as the library read needs.
Item {
    id: spinner
    property bool running: true
    property color color: Theme.textSecondary
    // The spoke that is brightest, 0 to 11, clockwise from the top.
    property int step: 0

    implicitWidth: 32
    implicitHeight: 32

    Timer {
        interval: 83
        repeat: true
        running: spinner.running && spinner.visible
        onTriggered: spinner.step = (spinner.step + 1) % 12
    }

    Repeater {
        model: 12
        Rectangle {
            required property int index
            readonly property real size: Math.min(spinner.width, spinner.height)
            width: Math.max(2, size * 0.09)
            height: size * 0.27
            radius: width / 2
            color: spinner.color
            // The brightest spoke full, the eleven behind it fading to a quarter.
            opacity: 1 - 0.75 * ((spinner.step - index + 12) % 12) / 11
            x: (spinner.width - width) / 2
            y: (spinner.height - size) / 2
            transform: Rotation {
                origin.x: width / 2
                origin.y: size / 2
                angle: index * 30
            }
        }
    }
}
