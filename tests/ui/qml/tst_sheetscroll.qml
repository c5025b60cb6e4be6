import QtQuick
import QtQuick.Controls
import QtTest
import Tavorin.Ui

// A sheet's body in a window too short for it: the sheet stays inside the window and its
// body scrolls to its end, with the wheel and to a control that takes the keyboard focus;
// in a window with room the body shows whole and does not scroll.
Item {
    id: root
    width: 500
    height: 300

    // The window's focus rings, which also bring a focused control into view.
    FocusRingView {}

    Component {
        id: sheetOf
        Popup {
            id: sheet
            property alias body: scroll
            property real tall: 600
            parent: Overlay.overlay
            anchors.centerIn: parent
            padding: 0
            contentItem: SheetScroll {
                id: scroll
                Column {
                    width: 300
                    Rectangle { width: 300; height: sheet.tall - 30; color: "grey" }
                    Button { objectName: "last"; text: "Close"; height: 30; onClicked: sheet.close() }
                }
            }
        }
    }

    TestCase {
        name: "SheetScroll"
        when: windowShown

        function init() { failOnWarning(/.?/) }

        function test_body_data() {
            return [
                { tag: "room for it", tall: 200, scrolls: false },
                { tag: "too tall", tall: 600, scrolls: true },
            ]
        }
        function test_body(data) {
            const sheet = createTemporaryObject(sheetOf, root, { tall: data.tall })
            sheet.open()
            tryCompare(sheet, "opened", true)
            const scroll = sheet.body
            compare(scroll.scrolls, data.scrolls)
            verify(sheet.y >= 0 && sheet.y + sheet.height <= root.height, "sheet from " + sheet.y + " to " + (sheet.y + sheet.height))
            compare(scroll.height, data.scrolls ? root.height - 16 : data.tall)
            if (!data.scrolls)
                return
            compare(scroll.contentY, 0)
            mouseWheel(scroll, 20, scroll.height / 2, 0, -120)
            tryVerify(() => scroll.contentY > 0, 2000, "the wheel scrolls")
            for (let turn = 0; turn < 20 && scroll.contentY < scroll.contentHeight - scroll.height; ++turn)
                mouseWheel(scroll, 20, scroll.height / 2, 0, -120)
            tryCompare(scroll, "contentY", scroll.contentHeight - scroll.height)
            // Back at the top, a control at the end that takes the focus comes into view.
            scroll.contentY = 0
            const button = findChild(scroll, "last")
            button.forceActiveFocus()
            tryCompare(scroll, "contentY", scroll.contentHeight - scroll.height)
        }
    }
}
