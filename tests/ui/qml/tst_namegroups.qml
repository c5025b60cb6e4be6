import QtQuick
import QtTest
import Tavorin.Ui

// Folding sections, the all-genres mode, the Hide / Show menu and the sort cycler, with
// the user-default keys they store.
Item {
    id: root
    width: 1000
    height: 1400

    Component { id: panelComponent; FilterPanel { width: 960; appModel: testModel } }

    TestCase {
        name: "NameGroups"
        when: windowShown

        function init() {
            fixture.reset()
            failOnWarning(/.?/)
        }

        function test_foldKeys_data() {
            return [
                { tag: "vibe", sections: ["Vibe"], stored: "Vibe" },
                { tag: "vibe and origin", sections: ["Vibe", "Origin"], stored: "Origin,Vibe" },
                { tag: "vibe folded and opened", sections: ["Vibe", "Vibe"], stored: "" },
            ]
        }
        function test_foldKeys(data) {
            const panel = createTemporaryObject(panelComponent, root)
            waitForRendering(panel)
            for (const section of data.sections) {
                let header = findChild(panel, "header:" + section)
                if (!header || !header.visible)
                    header = findChild(panel, "header:" + section + ":inline")
                verify(header, section)
                mouseClick(header)
                wait(50)
            }
            compare(fixture.setting("collapsedSections") || "", data.stored)
        }

        function test_hiddenGenresMode() {
            const keys = fixture.shownKeys("Genre")
            testModel.setShown(keys[0], false)
            testModel.setShown(keys[1], false)
            const panel = createTemporaryObject(panelComponent, root)
            panel.groups.refresh()
            waitForRendering(panel)
            const more = findChild(panel, "moreGenres")
            verify(more)
            verify(more.Accessible.name.endsWith(" MORE"))
            mouseClick(more)
            tryVerify(() => fixture.setting("allGenresShown") === "on")
            panel.groups.refresh()
            waitForRendering(panel)
            verify(findChild(panel, "hiddenMarker"))
            compare(findChild(panel, "moreGenres").Accessible.name, "SHOW LESS")
            compare(findChild(panel, "pill:" + keys[1]).opacity, 0.7)
            mouseClick(findChild(panel, "moreGenres"))
            tryVerify(() => (fixture.setting("allGenresShown") || "") === "")
            testModel.setShown(keys[0], true)
            testModel.setShown(keys[1], true)
        }

        // A hidden genre shown again from its menu while the hidden genres are shown joins
        // the regular pills at once, ahead of the marker, at full opacity.
        function test_shownGenreJoinsTheRegularPills() {
            const keys = fixture.shownKeys("Genre")
            testModel.setShown(keys[0], false)
            testModel.setShown(keys[1], false)
            const panel = createTemporaryObject(panelComponent, root)
            panel.groups.refresh()
            waitForRendering(panel)
            mouseClick(findChild(panel, "moreGenres"))
            tryVerify(() => fixture.setting("allGenresShown") === "on")
            panel.groups.refresh()
            waitForRendering(panel)
            const at = (name) => {
                const item = findChild(panel, name)
                return item ? item.mapToItem(panel, 0, 0) : null
            }
            const before = (a, b) => a.y < b.y - 1 || (Math.abs(a.y - b.y) <= 1 && a.x < b.x)
            verify(before(at("hiddenMarker"), at("pill:" + keys[1])))

            const pill = findChild(panel, "pill:" + keys[1])
            mouseClick(pill, pill.width / 2, pill.height / 2, Qt.RightButton)
            const item = findChild(panel, "pillMenuItem")
            tryCompare(item, "visible", true)
            verify(item.text.startsWith("Show "))
            mouseClick(item)
            tryVerify(() => fixture.shownKeys("Genre").indexOf(keys[1]) >= 0)
            panel.groups.refresh()
            tryVerify(() => before(at("pill:" + keys[1]), at("hiddenMarker")), 3000,
                      "the shown genre stays behind the marker")
            compare(findChild(panel, "pill:" + keys[1]).opacity, 1)
            verify(before(at("hiddenMarker"), at("pill:" + keys[0])))

            mouseClick(findChild(panel, "moreGenres"))
            tryVerify(() => (fixture.setting("allGenresShown") || "") === "")
            testModel.setShown(keys[0], true)
        }

        function test_hideFromTheMenu() {
            const key = fixture.shownKeys("Vibe")[0]
            const panel = createTemporaryObject(panelComponent, root)
            waitForRendering(panel)
            const pill = findChild(panel, "pill:" + key)
            verify(pill)
            mouseClick(pill, pill.width / 2, pill.height / 2, Qt.RightButton)
            const item = findChild(panel, "pillMenuItem")
            tryCompare(item, "visible", true)
            verify(item.text.startsWith("Hide "))
            mouseClick(item)
            tryVerify(() => fixture.shownKeys("Vibe").indexOf(key) < 0)
            testModel.setShown(key, true)
        }

        function test_sortCycler() {
            const panel = createTemporaryObject(panelComponent, root)
            waitForRendering(panel)
            const labels = []
            for (let i = 0; i < 4; ++i) {
                const cycler = findChild(panel, "cycler:Genre")
                labels.push(cycler.label)
                mouseClick(cycler)
                panel.groups.refresh()
                wait(20)
            }
            compare(labels, ["Custom", "A–Z", "Popular", "Custom"])
        }

        function test_pillCycles() {
            const key = fixture.shownKeys("Genre")[0]
            const panel = createTemporaryObject(panelComponent, root)
            waitForRendering(panel)
            const states = []
            for (let i = 0; i < 3; ++i) {
                mouseClick(findChild(panel, "pill:" + key))
                panel.groups.refresh()
                states.push(findChild(panel, "pill:" + key).pillState)
            }
            compare(states, [PillState.Include, PillState.Exclude, PillState.Off])
        }
    }
}
