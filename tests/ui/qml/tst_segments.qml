import QtQuick
import QtTest
import Tavorin.Ui

// The segmented picker: selection, sizes, helps, the sliding highlight.
Item {
    id: root
    width: 600
    height: 200

    Component {
        id: segments
        PillSegments {
            items: [{ value: "mine", label: "Mine" }, { value: "crowd", label: "Crowd" }, { value: "both", label: "Both" }]
            helps: ["first", "second"]
            onSelected: (value) => { chosen.push(value); selection = value }
            property var chosen: []
        }
    }

    TestCase {
        name: "Segments"
        when: windowShown

        function init() { failOnWarning(/.?/) }

        function segment(control, i) {
            return control.children[2].children[i]
        }

        function test_sizes_data() {
            return [
                { tag: "small", small: true, height: 28, padding: 12 },
                { tag: "regular", small: false, height: 36, padding: 14 },
            ]
        }
        function test_sizes(data) {
            const c = createTemporaryObject(segments, root, { selection: "mine", small: data.small })
            compare(c.implicitHeight, data.height)
            compare(c.labelPadding, data.padding)
        }

        function test_clickSelectsAndSlides() {
            const c = createTemporaryObject(segments, root, { selection: "mine" })
            compare(c.selectedIndex, 0)
            const second = segment(c, 1)
            mouseClick(second)
            compare(c.chosen, ["crowd"])
            compare(c.selectedIndex, 1)
            tryCompare(c.children[1], "x", c.children[2].x + second.x, 2000)
            mouseClick(second) // the chosen segment reports its value again
            compare(c.chosen, ["crowd", "crowd"])
        }

        function test_noMatchingValueHighlightsNothing() {
            const c = createTemporaryObject(segments, root, { selection: "nobody" })
            compare(c.selectedIndex, -1)
            verify(!c.children[1].visible)
        }

        function test_helpsByPosition() {
            const c = createTemporaryObject(segments, root, { selection: "mine" })
            compare(segment(c, 0).Accessible.name, "Mine")
            compare(c.helps.length, 2) // the third segment has none
        }

        function test_stretchSharesTheWidth() {
            const c = createTemporaryObject(segments, root, { selection: "mine", stretch: true, width: 450 })
            verify(segment(c, 0).width > 100)
            const fixed = createTemporaryObject(segments, root, { selection: "mine" })
            verify(fixed.width < 300)
        }
    }
}
