import QtQuick
import Tavorin.Ui

// The dark layer over the main window while a tool window is in front. Clicks on the
// window are taken by FocusDim before any item sees them (the window only comes to the
// front); the layer itself keeps the pointer's hover from the controls under it.
Rectangle {
    id: layer
    objectName: "focusDimLayer"
    anchors.fill: parent
    z: 900
    color: "black"
    readonly property bool shown: FocusDim.holdsClicks
    opacity: shown ? FocusDim.opacity : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: Motion.fade; easing.type: Easing.InOutQuad } }

    MouseArea {
        anchors.fill: parent
        enabled: layer.shown
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onPressed: (mouse) => mouse.accepted = true
        onWheel: (wheel) => wheel.accepted = true
    }
}
