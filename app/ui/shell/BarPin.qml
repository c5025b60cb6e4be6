import QtQuick
import Tavorin.Ui

// The pointer pin of a bar: while a pointer rests over the bar, its controls stay where
// they are. A bar binds what moves its controls (a button that comes or goes, a part that
// changes its width) through `holding`: while it holds, the bar keeps the layout it had
// when the pointer came to rest, so a second click lands where the first one did (a
// button appearing beside the one just clicked would push that one away). A control that
// went while the bar held keeps its room, hidden and disabled; one that came waits. The
// bar holds from the moment the hand brings the pointer over it, however it comes: its
// first move there, an enter with no move (a quick flick, a busy machine merging the
// moves), or a press with no move before it. The bar takes its new layout as soon as the
// pointer really moves on (beyond a hand's tremor) or leaves it. A pointer the bar came
// under without the hand moving (the window opened under it, the layout moved) holds
// nothing until the hand moves or presses: what changes then is none of the user's doing.
Item {
    id: pin
    visible: false
    // The pointer over the bar: a HoverHandler of the bar itself.
    required property HoverHandler pointer
    // How far the pointer may drift and still rest.
    property real slack: 4

    property point restAt: Qt.point(-1, -1)
    // The hand has brought the pointer over the bar, moved it there or pressed.
    property bool armed: false
    property bool moving: false
    // A sheet came over the bar while the pointer rested on it: the bar no longer has the
    // pointer, but the hand has not moved, so it holds on until the hand moves (the sheet
    // answered by a key and gone, the pointer is still where it was).
    property bool covered: false
    readonly property bool holding: (pointer.hovered || covered) && armed && !moving

    // The app's watch on the pointer, there from the bar's start to tell its moves.
    readonly property QtObject pointerWatch: FocusRings

    function near(p) {
        return Math.abs(p.x - restAt.x) <= slack && Math.abs(p.y - restAt.y) <= slack
    }
    // The hand has gone: nothing is held until it rests on the bar again.
    function forget() {
        covered = false
        armed = false
        restAt = Qt.point(-1, -1)
    }

    // The pin waits for the window's next frame before it holds again.
    property bool awaitingFrame: false

    // Lets the bar take its layout as it is now, then holds again. A Row or a layout
    // measures itself only as the window polishes its items for the next frame, so the pin
    // holds again once that frame has been polished: a bar that holds a value read from a
    // measured width then holds the new one, not the one from before the release.
    function release() {
        moving = true
        Qt.callLater(() => {
            const w = pin.Window.window
            if (!w) {
                pin.moving = false
                return
            }
            pin.awaitingFrame = true
            w.update()
        })
    }

    Connections {
        target: pin.awaitingFrame ? pin.Window.window : null
        // Emitted once the frame's items are polished, before the scene is drawn.
        function onAfterAnimating() {
            pin.awaitingFrame = false
            pin.moving = false
        }
    }

    // While covered, a hand that moves anywhere in the window lets the bar go.
    Connections {
        target: pin.covered ? pin.pointerWatch : null
        function onPointerMoved(window, scenePosition) {
            if (window !== pin.Window.window || pin.near(scenePosition))
                return
            pin.forget()
        }
    }

    // A press on the bar is the hand's: the bar holds from there, however the pointer came
    // over it, and a release still under way gives way to it (what the press does must not
    // move the control under it).
    Connections {
        target: pin.pointerWatch
        function onPointerPressed(window, scenePosition) {
            if (window !== pin.Window.window || !pin.pointer.hovered)
                return
            if (pin.restAt.x < 0)
                pin.restAt = scenePosition
            pin.armed = true
            pin.awaitingFrame = false
            pin.moving = false
        }
    }

    Connections {
        target: pin.pointer
        // The hand bringing the pointer over the bar (a move, an enter) holds it at once;
        // the bar coming under a still pointer (the window opening, the layout moving)
        // brings it over the bar without a movement: that holds nothing yet.
        function onHoveredChanged() {
            const s = pin.pointer.point.scenePosition
            if (!pin.pointer.hovered) {
                // Gone from under a resting pointer that did not move: something covers
                // the bar. (The handler's own point is where it last saw the pointer on the
                // bar; where the pointer is now, the window's last move tells.)
                pin.covered = pin.armed && pin.near(pin.pointerWatch.pointerIn(pin.Window.window))
                if (!pin.covered)
                    pin.forget()
                return
            }
            // Back under the pointer where it rested: the hold goes on.
            if (pin.covered && pin.near(s)) {
                pin.covered = false
                return
            }
            pin.covered = false
            pin.armed = pin.pointerWatch.handBrought(pin.Window.window, s)
            pin.restAt = s
        }
        function onPointChanged() {
            if (!pin.pointer.hovered)
                return
            const s = pin.pointer.point.scenePosition
            if (pin.restAt.x < 0) {
                pin.restAt = s
                return
            }
            if (pin.near(s)) {
                // The hand's first move where the bar came under the pointer (or where an
                // enter it did not count brought it) holds the bar as it is.
                if (!pin.armed && pin.pointerWatch.handBrought(pin.Window.window, s))
                    pin.armed = true
                return
            }
            pin.restAt = s
            pin.armed = true
            pin.release()
        }
    }
}
