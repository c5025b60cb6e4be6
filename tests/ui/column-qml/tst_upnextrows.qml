import QtQuick
import QtTest
import Tavorin.Ui

// Up Next's rows land in their places whatever changes reach the list and however close
// together: songs moved out of view and back, removed, put in front, the player stopping
// and playing a song further down, a new list. Once the moves have played, every row the
// list shows stands at its index times the row pitch, and no other row is drawn in view.
Item {
    id: root
    width: 360
    height: 520

    // Short enough that most of Up Next lies below the fold.
    Component { id: listComponent; UpNextList { width: 310; height: 420; appModel: testModel } }

    TestCase {
        name: "UpNextRows"
        when: windowShown

        function init() {
            songs.reset()
            failOnWarning(/.?/)
        }

        // The rows the list holds, and any row drawn in view that it does not hold (a row
        // left behind where it stood), each as a line that says what is wrong.
        function misplaced(list) {
            const rows = list.list
            const pitch = list.rowHeight
            const keys = list.view.rows.keys()
            const bad = []
            const children = rows.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                const row = children[i]
                if (!row.objectName.startsWith("row:") || !row.visible)
                    continue
                const held = row.index >= 0 && rows.itemAtIndex(row.index) === row
                if (held) {
                    if (Math.abs(row.y - row.index * pitch) > 0.5)
                        bad.push(row.objectName + " at " + row.y + ", not " + row.index * pitch)
                    if (keys[row.index] !== row.id)
                        bad.push(row.objectName + " shows row " + row.index + ", which is " + keys[row.index])
                } else if (row.y + row.height > rows.contentY + 0.5 && row.y < rows.contentY + rows.height - 0.5) {
                    bad.push(row.objectName + " drawn at " + row.y + " (row " + row.index + ") over the list")
                }
            }
            return bad
        }

        function apply(list, step) {
            const ids = songs.upNextIDs()
            switch (step[0]) {
            case "move": list.view.moveRow(step[1], step[2]); break
            case "remove": list.view.remove(ids[step[1]]); break
            case "front": songs.queue(step[1], step[2]); break
            case "stop": songs.stop(); break
            case "play": songs.play(step[1]); break
            case "newList": verify(songs.startQueue()); break
            }
            list.view.refresh()
        }

        function test_rowsLandInPlace_data() {
            const sequences = [
                { tag: "a row moved out of view", steps: [["move", 1, 12]] },
                { tag: "rows moved out of view and back",
                  steps: [["move", 0, 10], ["move", 2, 14], ["move", 10, 1], ["move", 3, 4]] },
                { tag: "removes, songs put in front and moves",
                  steps: [["remove", 2], ["front", 40, 2], ["move", 3, 15], ["remove", 0], ["move", 12, 2]] },
                // The last session restored with a song playing; Music stopped from the
                // player, then played a song further down Up Next.
                { tag: "Music stops, then plays a song further down",
                  steps: [["move", 1, 9], ["stop"], ["play", 5], ["move", 0, 11]] },
                { tag: "moves, then a new list", steps: [["move", 1, 12], ["move", 2, 13], ["newList"]] },
            ]
            const rows = []
            for (const gap of [0, 60]) {
                for (const sequence of sequences)
                    rows.push({ tag: sequence.tag + ", " + gap + " ms apart", steps: sequence.steps, gap: gap })
            }
            return rows
        }
        function test_rowsLandInPlace(data) {
            songs.play(0)
            songs.queue(1, 24)
            const list = createTemporaryObject(listComponent, root)
            list.view.refresh()
            waitForRendering(list)
            tryVerify(() => list.list.count === songs.upNextIDs().length)
            for (const step of data.steps) {
                apply(list, step)
                wait(data.gap)
            }
            waitForRendering(list)
            // The moves take a fifth of a second; a row left behind stays where it stood.
            tryVerify(() => misplaced(list).length === 0, 5000, misplaced(list).join("; "))
            wait(400)
            const bad = misplaced(list)
            verify(bad.length === 0, bad.join("; "))
            compare(list.view.rows.keys(), songs.upNextIDs())
        }
    }
}
