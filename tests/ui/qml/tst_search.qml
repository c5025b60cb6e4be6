import QtQuick
import QtTest
import Tavorin.Ui

// The name search: the popover prefilled and focused, committing on any close, the chip.
Item {
    id: root
    width: 1000
    height: 900

    Component { id: panelComponent; FilterPanel { width: 960; appModel: testModel } }

    TestCase {
        name: "NameSearch"
        when: windowShown

        function init() {
            fixture.reset()
            failOnWarning(/.?/)
        }

        function test_commitOnClose_data() {
            return [
                { tag: "Return", typed: "ro", close: "return", search: "ro" },
                { tag: "click outside", typed: "jazz", close: "outside", search: "jazz" },
                { tag: "the button again", typed: "pop", close: "button", search: "pop" },
            ]
        }
        function test_commitOnClose(data) {
            const panel = createTemporaryObject(panelComponent, root)
            const button = findChild(panel, "searchButton")
            mouseClick(button)
            const popover = findChild(panel, "searchPopover")
            tryCompare(popover, "opened", true)
            const field = popover.contentItem
            verify(field.field.activeFocus)
            compare(testModel.search, "") // typing alone narrows nothing
            keyClick(data.typed[0]); for (let i = 1; i < data.typed.length; ++i) keyClick(data.typed[i])
            compare(testModel.search, "")
            if (data.close === "return")
                keyClick(Qt.Key_Return)
            else if (data.close === "outside")
                mouseClick(root, 5, 880)
            else
                mouseClick(button)
            tryCompare(popover, "visible", false)
            compare(testModel.search, data.search)
            tryVerify(() => findChild(panel, "searchChip").visible)
            compare(panel.panel.searchHelp, "Searching for “" + data.search + "”")
        }

        function test_reopenPrefillsAndClosingWithoutChangeWritesNothing() {
            testModel.search = "soul"
            const panel = createTemporaryObject(panelComponent, root)
            mouseClick(findChild(panel, "searchChipEdit"))
            const popover = findChild(panel, "searchPopover")
            tryCompare(popover, "opened", true)
            compare(popover.contentItem.text, "soul")
            const spy = createTemporaryObject(spyComponent, root, { target: testModel, signalName: "searchChanged" })
            keyClick(Qt.Key_Escape)
            tryCompare(popover, "visible", false)
            compare(spy.count, 0)
            mouseClick(findChild(panel, "searchChipClear"))
            compare(testModel.search, "")
            tryVerify(() => !findChild(panel, "searchChip").visible)
        }
    }

    Component { id: spyComponent; SignalSpy {} }
}
