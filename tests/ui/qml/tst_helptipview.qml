import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import Tavorin.Ui

// The window's tooltip and focus ring together: a tip up over a list whose rows are reused
// while the keyboard moves the focus ring through the rows' pills.
Item {
    id: root
    width: 500
    height: 300

    HelpTipView { id: tips }

    ListModel { id: rows }
    function fill() {
        rows.clear()
        for (let i = 0; i < 40; ++i)
            rows.append({ name: "Row " + i, pills: 1 + (i * 7) % 4 })
    }

    ListView {
        id: list
        objectName: "rows"
        x: 20; y: 20; width: 440; height: 130
        clip: true
        reuseItems: true
        cacheBuffer: 0
        model: rows
        delegate: Item {
            id: rowItem
            required property int index
            required property string name
            required property int pills
            objectName: "row" + index
            width: list.width
            height: 44
            Row {
                x: 10; y: 8
                spacing: 6
                Repeater {
                    model: rowItem.pills
                    AbstractButton {
                        required property int index
                        objectName: rowItem.name + " pill " + index
                        width: 70; height: 26
                        hoverEnabled: true
                        focusPolicy: Qt.TabFocus
                        HoverHelp { text: "Help of " + parent.objectName; hovered: parent.hovered }
                        background: Rectangle { color: parent.hovered ? "#335" : "#223"; radius: 13 }
                    }
                }
            }
        }
    }

    TestCase {
        name: "HelpTipView"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
            root.fill()
            list.positionViewAtBeginning()
            root.Window.window.requestActivate()
            tryVerify(() => root.Window.active)
        }
        function cleanup() {
            mouseMove(root, 480, 290)
            Tips.hide()
        }

        function pill(row, index) {
            const r = list.itemAtIndex(row)
            return r ? findChild(r, "Row " + row + " pill " + index) : null
        }
        function raiseTip(item) {
            mouseMove(item, item.width / 2, item.height / 2)
            tryVerify(() => Tips.shown && Tips.target === item, 3000, "tip on " + item.objectName)
        }

        // The keyboard steps through the pills while the pointer rests on a pill at the top of
        // the list with its tip up. The ring scrolls the list to each pill; the list reuses
        // rows for that, the tip's among them, and a pill Tab found in a row the list had put
        // aside goes with the row's old song. The ring follows the focus through all of it,
        // never moving it again while it takes up the last move (a binding loop warns).
        function test_tabThroughReusedRowsWithTipUp() {
            const ring = tips.children[0]
            pill(0, 0).forceActiveFocus(Qt.TabFocusReason)
            let scrolled = 0
            for (let step = 0; step < 30; ++step) {
                const top = list.indexAt(30, list.contentY + 10)
                const under = pill(top, 0)
                let focused = root.Window.activeFocusItem
                if (!focused || !focused.objectName.includes("pill")) {
                    // The focus went with a reused row: back to the top row's first pill.
                    focused = pill(top, 0)
                    focused.forceActiveFocus(Qt.TabFocusReason)
                }
                if (under && under !== focused && !Tips.shown) {
                    mouseMove(root, 480, 290)
                    raiseTip(under)
                }
                keyClick(Qt.Key_Tab)
                tryVerify(() => ring.target === root.Window.activeFocusItem && ring.target !== focused, 2000,
                          "step " + step)
                scrolled = Math.max(scrolled, list.contentY)
            }
            verify(scrolled > 0)
        }
    }
}
