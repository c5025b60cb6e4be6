import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A context or button menu in the window's dark look.
Menu {
    id: menu
    padding: 5
    implicitWidth: Math.max(180, contentItem.implicitWidth + leftPadding + rightPadding)
    delegate: ThemedMenuItem {}

    background: Rectangle {
        implicitWidth: 180
        radius: 8
        color: "#2a2b30"
        border.color: Theme.controlBorder
        border.width: 1
    }
}
