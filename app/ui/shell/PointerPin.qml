import QtQuick

// Keeps the control under a resting pointer where it is on screen while the content of a
// scrolling area changes its layout (a chip row, a banner or a year line appearing, a new
// song in the panel above): the scroll position follows the control by as much as it
// moved, as far as the content allows. Only a real pointer movement picks a new control.
// A pointer that has rested where it is since the window opened (the window came up under
// it) or since loading began holds nothing: what changes then is none of the user's doing,
// and the area stays where it is (at its top when the window opens).
Item {
    id: pin
    required property Flickable flickable
    required property Item content
    required property HoverHandler pointer
    // The pointer over the whole window area around the flickable, to tell a real movement.
    required property HoverHandler anywhere
    // While true (the library loads) nothing is held, and the next real movement holds again.
    property bool suspended: false

    property Item held: null
    property real heldY: 0
    property point lastScene: Qt.point(-1, -1)
    // The user has moved the pointer since the window opened or loading ended.
    property bool armed: false
    property point lastSeen: Qt.point(-1, -1)
    property bool seen: false
    // The control under the pointer is being held, and the area should stay as it is.
    readonly property bool holding: armed && pointer.hovered

    onSuspendedChanged: {
        armed = false
        held = null
    }

    function deepestAt(x, y) {
        let item = content
        let px = x
        let py = y
        for (;;) {
            let child = item.childAt(px, py)
            if (!child)
                return item
            // A panel kept as a layer has its picture lying over it as a sibling; the
            // panel itself holds the controls.
            if (child.sourceItem && child.sourceItem.parent === item)
                child = child.sourceItem
            const p = item.mapToItem(child, px, py)
            item = child
            px = p.x
            py = p.y
        }
    }
    function yOf(item) {
        return item.mapToItem(content, 0, 0).y
    }

    // The pointer moved or left: hold the control now under it, or nothing.
    function repin() {
        if (!pointer.hovered || !armed) {
            held = null
            return
        }
        const p = pointer.point.position
        lastScene = pointer.point.scenePosition
        held = deepestAt(p.x, p.y)
        heldY = held ? yOf(held) : 0
    }
    // The layout may have changed: scroll by as much as the held control moved.
    function keep() {
        if (!held || !pointer.hovered)
            return
        if (!held.visible || !content.contains(held.mapToItem(content, 0, 0))) {
            held = null
            return
        }
        const y = yOf(held)
        const dy = y - heldY
        if (Math.abs(dy) < 0.5)
            return
        // What the content's size does not allow yet (its height may follow a moment
        // later) stays owed to the next change.
        const most = Math.max(0, flickable.contentHeight - flickable.height)
        const wanted = flickable.contentY + dy
        const scrolled = Math.max(0, Math.min(wanted, most))
        flickable.contentY = scrolled
        heldY = y - (wanted - scrolled)
    }

    Connections {
        target: pin.anywhere
        function onPointChanged() {
            if (!pin.anywhere.hovered)
                return
            const s = pin.anywhere.point.scenePosition
            const moved = pin.seen && (s.x !== pin.lastSeen.x || s.y !== pin.lastSeen.y)
            pin.lastSeen = s
            pin.seen = true
            if (moved && !pin.suspended && !pin.armed) {
                pin.armed = true
                pin.repin()
            }
        }
    }
    Connections {
        target: pin.pointer
        function onHoveredChanged() { pin.repin() }
        // Scrolling under a still pointer brings hover events at the same place: they keep
        // the held control.
        function onPointChanged() {
            const s = pin.pointer.point.scenePosition
            if (s.x !== pin.lastScene.x || s.y !== pin.lastScene.y)
                pin.repin()
        }
    }
    Connections {
        target: pin.content
        function onImplicitHeightChanged() { pin.keep() }
        function onHeightChanged() { pin.keep() }
    }
    Connections {
        target: pin.Window.window
        function onAfterAnimating() { pin.keep() }
    }
}
