import QtQuick
import QtQuick.Controls
import QtTest
import Tavorin.Ui

// A popover that opens from an item places itself where the window has room: below the
// item, above it when there is no room below, and on the side with more room, as tall as
// that side and scrolling, when neither has room enough. Without an item to open from it
// stands where it is put.
Item {
    id: root
    width: 400
    height: 300

    Rectangle {
        id: anchor
        x: 100
        width: 80
        height: 20
        color: "grey"
    }

    Component {
        id: popoverOf
        ThemedPopover {
            id: popover
            property real tall: 100
            property alias body: scroll
            parent: anchor
            padding: 0
            contentItem: SheetScroll {
                id: scroll
                Rectangle { objectName: "content"; width: 200; height: popover.tall; color: "black" }
            }
        }
    }

    TestCase {
        name: "ThemedPopover"
        when: windowShown

        function init() { failOnWarning(/.?/) }

        function box(popover) {
            const item = popover.contentItem.parent
            const at = item.mapToItem(root, 0, 0)
            return { top: at.y, bottom: at.y + item.height, height: item.height }
        }

        function test_place_data() {
            // The anchor's top; the window is 300 high, the gap 6 and the margins 8.
            return [
                { tag: "room below", anchorY: 20, tall: 100, above: false, top: 46, height: 100 },
                { tag: "room only above", anchorY: 250, tall: 100, above: true, top: 144, height: 100 },
                { tag: "grown while open above", anchorY: 250, tall: 100, grow: 30, above: true, top: 114, height: 130 },
                { tag: "room on neither side: the larger, scrolling", anchorY: 170, tall: 400, above: true, top: 8, height: 156 },
                { tag: "room on neither side: below", anchorY: 90, tall: 400, above: false, top: 116, height: 176 },
            ]
        }
        function test_place(data) {
            anchor.y = data.anchorY
            const popover = createTemporaryObject(popoverOf, root, { opensFrom: anchor, tall: data.tall })
            popover.open()
            tryCompare(popover, "opened", true)
            if (data.grow)
                popover.tall += data.grow
            compare(popover.openedAbove, data.above)
            const b = box(popover)
            compare(b.top, data.top)
            compare(b.height, data.height)
            verify(b.top >= 8 && b.bottom <= root.height - 8, "from " + b.top + " to " + b.bottom)
            // Never over the item it opened from.
            verify(data.above ? b.bottom <= anchor.y - 6 : b.top >= anchor.y + anchor.height + 6)
            compare(popover.body.scrolls, data.height < data.tall + (data.grow || 0))
            popover.close()
            tryCompare(popover, "visible", false)
        }

        // Without an item to open from, the popover keeps the place its own y gives it.
        function test_unplaced() {
            anchor.y = 250
            const popover = createTemporaryObject(popoverOf, root, { y: 26, tall: 100 })
            popover.open()
            tryCompare(popover, "opened", true)
            compare(box(popover).top, 276)
            compare(popover.openedAbove, false)
        }
    }
}
