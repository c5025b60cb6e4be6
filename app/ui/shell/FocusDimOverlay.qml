import QtQuick
import Tavorin.Ui

// The dark layer over the main window while a tool window is in front; a click on it
// brings the main window back and goes no further.
Rectangle {
    id: layer
    anchors.fill: parent
    z: 900
    color: "black"
    readonly property bool shown: FocusDim.dimmed && FocusDim.opacity > 0
    opacity: shown ? FocusDim.opacity : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: Motion.fade; easing.type: Easing.InOutQuad } }

    MouseArea {
        anchors.fill: parent
        enabled: layer.shown
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onPressed: (mouse) => mouse.accepted = true
        onClicked: FocusDim.raiseMainWindow()
        onWheel: (wheel) => wheel.accepted = true
    }
}
