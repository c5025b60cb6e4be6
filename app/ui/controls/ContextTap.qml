import QtQuick
import Tavorin.Ui

// The right-click of a control that has a menu: an area over the whole control that takes
// the click for itself, so the control (a button reacts to any mouse button) and what lies
// under it do not react; it does nothing while a menu, popover or sheet covers the
// control, since that click only closes the popup. `position` is in the control's
// coordinates. The Menu key and Shift+F10 on the control (or on a control inside it that
// leaves the key alone) ask for the same menu, at the control's bottom-left corner; a
// control that places its menu by key itself turns `keys` off.
Item {
    id: area
    signal menuRequested(point position)
    property bool keys: true

    anchors.fill: parent
    z: 100

    TapHandler {
        id: tap
        property bool coveredAtPress: false
        acceptedButtons: Qt.RightButton
        gesturePolicy: TapHandler.WithinBounds
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onPressedChanged: if (pressed) coveredAtPress = PopupGuard.covered(area)
        onTapped: (point) => {
            if (!coveredAtPress && !PopupGuard.covered(area))
                area.menuRequested(point.position)
        }
    }
    Connections {
        target: area.keys && area.parent ? area.parent.Keys : null
        function onPressed(event) {
            if (event.accepted || !area.enabled || !area.visible || !FocusRings.asksForMenu(event.key, event.modifiers))
                return
            event.accepted = true
            area.menuRequested(Qt.point(Math.min(24, area.width / 2), area.height - 2))
        }
    }
}
