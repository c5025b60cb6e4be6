import QtQuick
import QtQuick.Window

// The empty background of a header that stands in for the title bar: dragging moves the
// window (past a small threshold, so a double click still arrives), a double click is
// reported for the title bar's own action.
MouseArea {
    id: area
    required property Window window
    signal titleBarDoubleClicked()

    property point pressedAt
    property bool moving: false
    onPressed: (mouse) => { pressedAt = Qt.point(mouse.x, mouse.y); moving = false }
    onPositionChanged: (mouse) => {
        if (!pressed || moving)
            return
        if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) > 4) {
            moving = true
            area.window.startSystemMove()
        }
    }
    onDoubleClicked: titleBarDoubleClicked()
}
