import QtQuick
import Tavorin.Ui

// The keyboard focus outline of a capsule control.
Rectangle {
    // The window's own ring leaves a control with this one to it.
    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: height / 2
    color: "transparent"
    border.width: 2
    border.color: Theme.alpha(Theme.blue, 0.8)
}
