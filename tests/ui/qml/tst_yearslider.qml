import QtQuick
import QtTest
import Tavorin.Ui

// The two-knob year slider (drags, clamping, knobs never crossing) and the histogram.
Item {
    id: root
    width: 600
    height: 300

    Component {
        id: slider
        YearRangeSlider {
            width: 396 // a track of 376: 76 years, about 5 points each
            boundsLower: 1950
            boundsUpper: 2026
            onLowerDragged: (year) => lower = year
            onUpperDragged: (year) => upper = year
        }
    }
    Component {
        id: histogram
        YearHistogram { width: 200; height: 40 }
    }

    TestCase {
        name: "YearSlider"
        when: windowShown

        function init() { failOnWarning(/.?/) }

        function knob(s, name) {
            for (let i = 0; i < s.children.length; ++i)
                if (s.children[i].objectName === name)
                    return s.children[i]
            return null
        }
        function drag(s, name, toX) {
            const k = knob(s, name)
            const from = k.mapToItem(s, k.width / 2, k.height / 2)
            mousePress(s, from.x, from.y)
            mouseMove(s, toX, from.y)
            mouseRelease(s, toX, from.y)
        }

        function test_drags_data() {
            return [
                { tag: "lower to the middle", knob: "lowerKnob", x: 198, lower: 1988, upper: 2026 },
                { tag: "lower past the left edge", knob: "lowerKnob", x: -50, lower: 1950, upper: 2026 },
                { tag: "upper below the lower stops there", knob: "upperKnob", x: 10, lower: 1990, upper: 1990 },
                { tag: "lower past the upper stops there", knob: "lowerKnob", x: 390, lower: 2000, upper: 2000 },
                { tag: "upper past the right end", knob: "upperKnob", x: 900, lower: 1990, upper: 2026 },
            ]
        }
        function test_drags(data) {
            const s = createTemporaryObject(slider, root, { lower: data.tag.startsWith("lower to") || data.tag.startsWith("lower past the left") ? 1950 : 1990,
                                                            upper: data.tag.startsWith("lower past the upper") ? 2000 : 2026 })
            drag(s, data.knob, data.x)
            compare(s.lower, data.lower)
            compare(s.upper, data.upper)
        }

        function test_narrowSliderDoesNothing() {
            const s = createTemporaryObject(slider, root, { width: 16, lower: 1960, upper: 1970 })
            const k = knob(s, "lowerKnob")
            mousePress(k, 5, 5)
            mouseMove(k, 9, 5)
            mouseRelease(k, 9, 5)
            compare(s.lower, 1960)
            compare(s.upper, 1970)
        }

        function test_accessibleKnobs() {
            const s = createTemporaryObject(slider, root, { lower: 1970, upper: 1979 })
            compare(knob(s, "lowerKnob").Accessible.name, "From year")
            compare(knob(s, "upperKnob").Accessible.description, "1979")
        }

        function test_histogramScaling_data() {
            return [
                { tag: "tallest fills", year: 1990, height: 40 },
                { tag: "a quarter is half as tall", year: 1991, height: 20 },
                { tag: "zero draws nothing", year: 1992, height: 0 },
                { tag: "outside the bounds draws nothing", year: 1940, height: 0 },
            ]
        }
        function test_histogramScaling(data) {
            const h = createTemporaryObject(histogram, root, { lower: 1980, upper: 1999, selectionLower: 1990, selectionUpper: 1990,
                                                               counts: { "1990": 100, "1991": 25, "1992": 0, "1940": 900 } })
            compare(h.barHeight(data.year), data.height)
            compare(h.barCount, 2)
            verify(h.barSelected(1990))
            verify(!h.barSelected(1991))
            compare(h.barWidth(1990), 10 - 1.5)
        }
    }
}
