import QtQuick
import QtTest
import Tavorin.Ui

// The active-filter chips of the panel: their order, colours and the click that clears one.
Item {
    id: root
    width: 1000
    height: 900

    Component { id: panelComponent; FilterPanel { width: 960; appModel: testModel } }

    TestCase {
        name: "Chips"
        when: windowShown

        function init() {
            fixture.reset()
            failOnWarning(/.?/)
        }

        function chipKeys(panel) { return panel.panel.chips.keys() }

        function test_order_data() {
            return [
                { tag: "stars in star order", actions: [["stars", 5], ["stars", 0], ["stars", 0]], titles: ["Not Unrated", "5 ★"] },
                { tag: "source leads", actions: [["source", "crowd"], ["stars", 3]], titles: ["Crowd picks · songs you haven't rated", "3 ★"] },
                { tag: "favourite then dislike", actions: [["disliked"], ["favorite"]], titles: ["Favourites", "Disliked"] },
            ]
        }
        function test_order(data) {
            const panel = createTemporaryObject(panelComponent, root)
            for (const a of data.actions) {
                if (a[0] === "stars") testModel.cycleFilterStars(a[1])
                if (a[0] === "source") testModel.setRatingSource(a[1])
                if (a[0] === "favorite") testModel.cycleFilterFavorite()
                if (a[0] === "disliked") testModel.cycleFilterDisliked()
            }
            panel.panel.refresh()
            const titles = panel.panel.chips.keys().map(k => panel.panel.chips.get(k).title)
            compare(titles, data.titles)
        }

        function test_clickClearsOne() {
            const panel = createTemporaryObject(panelComponent, root)
            testModel.cycleFilterStars(4)
            testModel.cycleFilterFavorite()
            panel.panel.refresh()
            waitForRendering(panel)
            const chip = findChild(panel, "chip:stars:4")
            verify(chip)
            compare(chip.color, Theme.green)
            mouseClick(chip)
            tryCompare(panel.panel.chips, "count", 1)
            compare(chipKeys(panel), ["favorite"])
            verify(panel.panel.clearAllEnabled)
            mouseClick(findChild(panel, "clearAll"))
            tryCompare(panel.panel.chips, "count", 0)
            verify(!findChild(panel, "chips").visible)
        }
    }
}
