import QtQuick
import Tavorin.Ui

// Makes a card or row draggable onto the others: while it is dragged it fades and the
// drag preview follows the pointer; entering another card moves it to that card's place.
// Only the window's own drag preview is acted on: a drop from another application, which
// carries no source, changes nothing.
// It is also the card's or row's stop for the keyboard: Tab reaches it, Space and Return
// ask for its main action (the preview), the Menu key and Shift+F10 for its song actions
// menu. Return on it is the card's, not the window's Discover.
Item {
    id: reorder
    required property GuruDiscoverView view
    required property Item dragPreview
    required property Item space
    required property var row
    // The card's or row's outline, whose corners the focus ring follows.
    property Item background: null
    signal activated()
    signal menuAsked()
    opacity: view.draggingID === row.key ? 0.35 : 1
    activeFocusOnTab: true

    function isReturn(event) {
        return (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
            && (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
    }
    Keys.onShortcutOverride: (event) => { if (reorder.isReturn(event)) event.accepted = true }
    Keys.onPressed: (event) => {
        if (reorder.isReturn(event) || (event.key === Qt.Key_Space && event.modifiers === Qt.NoModifier)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                reorder.activated()
        } else if (FocusRings.asksForMenu(event.key, event.modifiers)) {
            event.accepted = true
            reorder.menuAsked()
        }
    }

    DragHandler {
        id: dragger
        target: null
        enabled: !reorder.view.listIsStale
        onActiveChanged: {
            if (active) {
                reorder.dragPreview.title = reorder.row.title
                reorder.dragPreview.artist = reorder.row.artist
                reorder.view.draggingID = reorder.row.key
                reorder.dragPreview.Drag.active = true
            } else {
                reorder.dragPreview.Drag.drop()
                reorder.dragPreview.Drag.active = false
                reorder.view.dropped()
            }
        }
        onCentroidChanged: {
            if (!active)
                return
            const p = reorder.space.mapFromItem(null, centroid.scenePosition.x, centroid.scenePosition.y)
            reorder.dragPreview.x = p.x - reorder.dragPreview.Drag.hotSpot.x
            reorder.dragPreview.y = p.y - reorder.dragPreview.Drag.hotSpot.y
        }
    }
    DropArea {
        anchors.fill: parent
        keys: ["text/plain"]
        onEntered: (drag) => { if (drag.source === reorder.dragPreview) reorder.view.dragEntered(reorder.row.key) }
        onDropped: (drop) => {
            if (drop.source === reorder.dragPreview) {
                reorder.view.dropped()
                drop.accept()
            }
        }
    }
}
