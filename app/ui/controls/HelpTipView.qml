import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tavorin.Ui

// The window's tooltip: below the hovered control (above it near the bottom edge),
// kept inside the window, wrapping long help texts. The tip of a menu's item stands beside
// the menu, level with the item: to its right, to its left where the right has no room,
// narrower where neither side has room for it whole, and under or over the menu only
// where no side has room at all; so it never lies over the menu's items. The bubble lies
// in the window's popup layer above every popup, so the tip of a control inside a popover
// or sheet shows over it; hiding this view hides the tip.
Item {
    id: view
    anchors.fill: parent
    z: 1000

    readonly property Item target: Tips.target
    // Every window has its own tooltip view; each shows only the tips of its own controls.
    readonly property bool ours: target !== null && target.Window.window === view.Window.window
    readonly property Item popupLayer: Overlay.overlay
    readonly property point anchor: {
        if (!ours || !Tips.shown || !popupLayer)
            return Qt.point(0, 0)
        const p = target.mapToItem(popupLayer, 0, 0)
        return Qt.point(p.x, p.y)
    }
    // The menu (or other item) the tip keeps clear of, in the popup layer; empty for none.
    readonly property rect besideRect: {
        const beside = Tips.beside
        if (!ours || !Tips.shown || !popupLayer || !beside || beside.width <= 0)
            return Qt.rect(0, 0, 0, 0)
        return beside.mapToItem(popupLayer, 0, 0, beside.width, beside.height)
    }

    // Every window that shows tips also draws the keyboard focus ring.
    FocusRingView {}

    Rectangle {
        id: bubble
        objectName: "helpTip"
        // In the layer only while it shows: an empty layer steps out of the way.
        readonly property bool showing: Tips.shown && view.ours && view.visible
        parent: showing && view.popupLayer ? view.popupLayer : view
        // Above every popup of the layer (their z is small).
        z: 1000000
        visible: showing
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
        // Room between the window's edges (6 in) and the item kept clear of (6 off).
        readonly property real roomRight: areaWidth - 6 - (view.besideRect.x + view.besideRect.width + 6)
        readonly property real roomLeft: view.besideRect.x - 6 - 6
        readonly property real wholeWidth: Math.min(label.implicitWidth, 340) + 16
        // "" (under the control), "right", "left" (of the item kept clear of) or "under" it.
        readonly property string side: {
            if (view.besideRect.width <= 0)
                return ""
            if (roomRight >= wholeWidth)
                return "right"
            if (roomLeft >= wholeWidth)
                return "left"
            if (Math.max(roomRight, roomLeft) >= 140)
                return roomRight >= roomLeft ? "right" : "left"
            return "under"
        }
        readonly property real textLimit: side === "right" ? Math.min(340, roomRight - 16)
                                        : side === "left" ? Math.min(340, roomLeft - 16) : 340
        width: Math.min(label.implicitWidth, textLimit) + 16
        height: label.implicitHeight + 10
        radius: 6
        color: "#2b2c31"
        border.color: Theme.controlBorder
        border.width: 1
        readonly property real areaWidth: parent ? parent.width : view.width
        readonly property real areaHeight: parent ? parent.height : view.height
        x: {
            if (side === "right")
                return view.besideRect.x + view.besideRect.width + 6
            if (side === "left")
                return view.besideRect.x - 6 - width
            return Math.max(6, Math.min(view.anchor.x, areaWidth - width - 6))
        }
        y: {
            if (side === "right" || side === "left")
                return Math.max(6, Math.min(view.anchor.y, areaHeight - height - 6))
            // Under the control, or under the item kept clear of; over it where there is no
            // room below.
            const top = side === "under" ? view.besideRect.y : view.anchor.y
            const bottom = side === "under" ? view.besideRect.y + view.besideRect.height
                                            : view.anchor.y + (view.target ? view.target.height : 0)
            const below = bottom + 6
            return below + height > areaHeight - 6 ? Math.max(6, top - height - 6) : below
        }

        Text {
            id: label
            x: 8
            y: 5
            width: Math.min(implicitWidth, bubble.textLimit)
            text: Tips.text
            // Tips carry outside words (the language model's reasons, song names): never markup.
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
}
