import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A popover in the window's dark look. While it is open the window under it takes no
// clicks: a click outside only closes it (also on the button that opened it) and never
// reaches the control under the pointer.
Popup {
    modal: true
    dim: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 10
        color: "#2a2b30"
        border.color: Theme.controlBorder
    }
}
