import QtQuick
import QtTest
import Tavorin.Ui

// The Edit Names sheet: add with its notes, untick and tick, move and delete from the
// menu, drag to reorder, the restore button.
Item {
    id: root
    width: 1280
    height: 820

    Component { id: sheetComponent; EditNamesSheet { appModel: testModel; open: true } }

    TestCase {
        name: "EditNames"
        when: windowShown

        function init() {
            fixture.reset()
            failOnWarning(/.?/)
        }

        function column(sheet, section) {
            return findChild(sheet.contentItem, "column:" + section)
        }

        function test_addNotes_data() {
            return [
                { tag: "new", typed: "  Velvet Dusk ", note: "Velvet Dusk added and shown.", error: false, cleared: true },
                { tag: "invalid", typed: "a;b", note: "Names can't be empty or contain + ~ ; [ ]", error: true, cleared: false },
            ]
        }
        function test_addNotes(data) {
            const sheet = createTemporaryObject(sheetComponent, root)
            tryCompare(sheet, "opened", true)
            sheet.search = "x"
            const vibe = column(sheet, "Vibe")
            const field = findChild(vibe, "addField")
            field.forceActiveFocus()
            field.text = data.typed
            keyClick(Qt.Key_Return)
            compare(vibe.model.note, data.note)
            compare(vibe.model.noteIsError, data.error)
            compare(field.text === "", data.cleared)
            compare(sheet.search === "", data.cleared)
        }

        function test_untickMovesToHidden() {
            const sheet = createTemporaryObject(sheetComponent, root)
            tryCompare(sheet, "opened", true)
            const origin = column(sheet, "Origin")
            const key = fixture.shownKeys("Origin")[0]
            const row = findChild(origin, "row:" + key)
            const tick = findChild(row, "tick")
            mouseClick(tick)
            tryVerify(() => fixture.shownKeys("Origin").indexOf(key) < 0)
            origin.model.refresh()
            verify(origin.model.hiddenRows.indexOf(key) >= 0)
            origin.model.setShown(key, true)
        }

        function test_dragReorders() {
            const sheet = createTemporaryObject(sheetComponent, root)
            tryCompare(sheet, "opened", true)
            const genre = column(sheet, "Genre")
            const keys = fixture.shownKeys("Genre")
            const list = findChild(genre, "shownList")
            const third = findChild(genre, "row:" + keys[2])
            const first = findChild(genre, "row:" + keys[0])
            const from = third.mapToItem(list, 120, third.height / 2)
            const to = first.mapToItem(list, 120, 4)
            mousePress(list, from.x, from.y)
            mouseMove(list, from.x, from.y - 10)
            mouseMove(list, to.x, to.y)
            mouseRelease(list, to.x, to.y)
            tryVerify(() => fixture.shownKeys("Genre")[0] === keys[2])
            compare(fixture.shownKeys("Genre")[1], keys[0])
        }

        function test_restoreAfterDeletes() {
            const sheet = createTemporaryObject(sheetComponent, root)
            tryCompare(sheet, "opened", true)
            const restore = findChild(sheet.contentItem, "restoreNames")
            compare(restore.enabled, false)
            const origin = column(sheet, "Origin")
            origin.model.refresh()
            let deleted = 0
            for (const key of fixture.shownKeys("Origin")) {
                const row = origin.model.shownRows.get(key)
                if (row.canDelete && deleted < 2 && row.deleteHelp.endsWith("(Restore Starting Names brings it back)")) {
                    origin.model.deleteName(key)
                    ++deleted
                }
            }
            compare(deleted, 2)
            tryCompare(restore, "text", "Restore Starting Names (2)")
            verify(restore.enabled)
            mouseClick(restore)
            tryCompare(restore, "enabled", false)
            compare(restore.text, "Restore Starting Names")
        }

        // A reopened sheet starts with no note and an empty add field.
        function test_reopenStartsWithoutNote() {
            const sheet = createTemporaryObject(sheetComponent, root)
            tryCompare(sheet, "opened", true)
            const vibe = column(sheet, "Vibe")
            const field = findChild(vibe, "addField")
            field.forceActiveFocus()
            field.text = "a;b"
            keyClick(Qt.Key_Return)
            verify(findChild(vibe, "note").visible)
            sheet.open = false
            tryCompare(sheet, "visible", false)
            sheet.open = true
            tryCompare(sheet, "opened", true)
            compare(vibe.model.note, "")
            verify(!findChild(vibe, "note").visible)
            compare(field.text, "")
        }

        // The corner grip resizes the sheet, never below its minimum size.
        function test_gripResizes() {
            const sheet = createTemporaryObject(sheetComponent, root)
            tryCompare(sheet, "opened", true)
            const grip = findChild(sheet.contentItem.parent, "sizeGrip")
            verify(grip)
            verify(grip.visible)
            const w = sheet.width
            const h = sheet.height
            // Towards the middle while the sheet is wider than its minimum allows, else outwards.
            const dx = w - 40 >= 1100 ? -20 : 20
            // In the window's coordinates: the grip follows the corner it drags.
            const p = grip.mapToItem(root, 9, 9)
            mousePress(root, p.x, p.y)
            mouseMove(root, p.x + dx / 2, p.y - 50)
            mouseMove(root, p.x + dx, p.y - 100)
            mouseRelease(root, p.x + dx, p.y - 100)
            tryCompare(sheet, "width", w + 2 * dx)
            compare(sheet.height, 700)
        }

        function test_doneDismisses() {
            const sheet = createTemporaryObject(sheetComponent, root)
            tryCompare(sheet, "opened", true)
            const spy = createTemporaryObject(spyComponent, root, { target: sheet, signalName: "dismissed" })
            mouseClick(findChild(sheet.contentItem, "done"))
            compare(spy.count, 1)
        }
    }

    Component { id: spyComponent; SignalSpy {} }
}
