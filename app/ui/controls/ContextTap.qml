import QtQuick
import Tavorin.Ui

// The right-click of a control that has a menu: an area over the whole control that takes
// the click for itself, so the control (a button reacts to any mouse button) and what lies
// under it do not react; it does nothing while a menu, popover or sheet covers the
// control, since that click only closes the popup. `position` is in the control's
// coordinates.
Item {
    id: area
    signal menuRequested(point position)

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
}
