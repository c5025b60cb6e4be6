import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A popover in the window's dark look. While it is open the window under it takes no
// clicks: a click outside only closes it (also on the button that opened it) and never
// reaches the control under the pointer. It takes the keys while open (Escape closes it, Tab
// moves through it); closed, it gives the focus back to what had it (see FocusReturn).
//
// Given the item it opens from (`opensFrom`), it places itself: below the item where the
// window has room for it, else above it; where neither side has room, on the side with
// more, no taller than that side (a content that can scroll then scrolls). Without it,
// the popover stands where its own x and y put it.
Popup {
    id: popover
    property Item opensFrom: null
    // Between the item and the popover.
    property real gap: 6
    // Whether it opened above its item.
    property bool openedAbove: false
    // The room on the side it opened on; -1 until it places itself.
    property real room: -1

    modal: true
    focus: true
    dim: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Kept inside the window, clear of its edges, where it places itself.
    margins: opensFrom ? 8 : -1
    height: room >= 0 ? Math.min(implicitHeight, room) : implicitHeight

    function place() {
        const overlay = popover.Overlay.overlay
        if (!opensFrom || !parent || !overlay)
            return
        const at = opensFrom.mapToItem(overlay, 0, 0)
        const below = overlay.height - margins - (at.y + opensFrom.height + gap)
        const above = at.y - gap - margins
        const up = implicitHeight > below && above > below
        const side = Math.max(0, up ? above : below)
        const top = up ? at.y - gap - Math.min(implicitHeight, side) : at.y + opensFrom.height + gap
        openedAbove = up
        room = side
        y = parent.mapFromItem(overlay, 0, top).y
    }
    onAboutToShow: place()
    // Grown or shrunk while open (a message line came or went): placed again, so that a
    // popover above its item still ends just over it.
    onImplicitHeightChanged: if (visible) place()

    background: Rectangle {
        radius: 10
        color: "#2a2b30"
        border.color: Theme.controlBorder
    }
}
