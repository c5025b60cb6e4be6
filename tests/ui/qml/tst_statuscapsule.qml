import QtQuick
import QtQuick.Layouts
import QtTest
import Tavorin.Ui

// The status capsule: a reason cut to fit is whole in its tooltip; the elapsed seconds
// belong to the busy status alone; narrowing the capsule under a busy status settles.
Item {
    id: root
    width: 900
    height: 300

    Component {
        id: capsuleComponent
        StatusCapsule { x: 20; y: 20 }
    }

    // As a footer holds it: in a row that gives it at most the room beside the buttons.
    Component {
        id: footerComponent
        Item {
            id: area
            property alias capsule: held
            property bool capsuleShown: true
            width: 600
            height: 60
            clip: true
            RowLayout {
                anchors.fill: parent
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                StatusCapsule {
                    id: held
                    visible: area.capsuleShown
                    maximumWidth: Math.min(640, area.width)
                    Layout.maximumWidth: area.width
                    Layout.minimumWidth: 0
                    Layout.preferredHeight: implicitHeight
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 0 }
            }
        }
    }

    TestCase {
        name: "StatusCapsule"
        when: windowShown

        readonly property string longReason: "Couldn't save: the player refused to make the playlist "
                                             + "\"Late Night Guru Mix\" because the library is being "
                                             + "updated; try again once it has finished"

        function init() { failOnWarning(/.?/) }
        function cleanup() {
            Tips.hide()
            mouseMove(root, root.width - 2, root.height - 2)
        }

        function busy(detail, secondsAgo) {
            return { kind: "guru", title: "Guru Discover", detail: detail,
                     started: new Date(Date.now() - secondsAgo * 1000), addedToLibrary: [] }
        }

        function test_cutReasonIsWholeInTheTip_data() {
            const reason = "The player answered with an error: the library is being updated by "
                         + "another program, so the playlist could not be made now"
            return [
                { tag: "error title cut", width: 320, status: { kind: "error", title: longReason },
                  tip: longReason },
                { tag: "error detail cut", width: 320,
                  status: { kind: "error", title: "Couldn't save the years", detail: reason },
                  tip: "Couldn't save the years\n" + reason },
                { tag: "warning title cut beside its dismiss button", width: 260, dismiss: true,
                  status: { kind: "warning", title: longReason }, tip: longReason },
                { tag: "nothing cut", width: 640, status: { kind: "error", title: "Couldn't save: disk full" },
                  tip: "" },
            ]
        }
        function test_cutReasonIsWholeInTheTip(data) {
            const capsule = createTemporaryObject(capsuleComponent, root,
                                                  { status: data.status, maximumWidth: data.width,
                                                    canDismiss: !!data.dismiss })
            verify(capsule.width <= data.width)
            const title = findChild(capsule, "statusTitle")
            compare(title.truncated || findChild(capsule, "statusDetail").truncated, data.tip !== "")
            mouseMove(title, 4, 4)
            if (data.tip === "") {
                wait(700)
                compare(Tips.shown, false)
                return
            }
            tryCompare(Tips, "shown", true)
            compare(Tips.text, data.tip)
            // The tip goes with the pointer.
            mouseMove(root, root.width - 2, root.height - 2)
            tryCompare(Tips, "shown", false)
        }

        // The seconds count the busy status; the status after it shows none, even once the
        // count has ticked.
        function test_elapsedSecondsEndWithTheBusyStatus() {
            const capsule = createTemporaryObject(capsuleComponent, root, { status: busy("Saving the playlist…", 3) })
            const elapsed = findChild(capsule, "statusElapsed")
            tryVerify(() => elapsed.text === "4 s", 2500)
            capsule.status = { kind: "error", title: "Couldn't save", detail: "The player said no" }
            compare(elapsed.text, "")
            compare(elapsed.visible, false)
            wait(1100)
            compare(elapsed.text, "")
            capsule.status = busy("Saving again…", 7)
            compare(elapsed.text, "7 s")
        }

        // Narrowed and widened step by step, the way a window is resized, while the busy
        // status's seconds tick, then under the status that follows: the capsule's texts
        // settle without a binding loop (any warning fails the test). On its own or as a
        // footer's row holds it; shown, or hidden while a host shows its other capsule.
        function test_resizingUnderABusyStatusSettles_data() {
            return [
                { tag: "on its own", footer: false, shown: true },
                { tag: "on its own, hidden", footer: false, shown: false },
                { tag: "in a footer's row", footer: true, shown: true },
                { tag: "in a footer's row, hidden", footer: true, shown: false },
            ]
        }
        function test_resizingUnderABusyStatusSettles(data) {
            const footer = data.footer ? createTemporaryObject(footerComponent, root, { capsuleShown: data.shown })
                                       : null
            const capsule = footer ? footer.capsule
                                   : createTemporaryObject(capsuleComponent, root, { visible: data.shown })
            const setRoom = (w) => {
                if (footer)
                    footer.width = w
                else
                    capsule.maximumWidth = w
            }
            const resize = () => {
                for (let w = 600; w > 40; w -= 7) {
                    setRoom(w)
                    wait(5)
                }
                for (let w = 40; w < 600; w += 9) {
                    setRoom(w)
                    wait(5)
                }
            }
            capsule.status = busy("Saving the playlist…", 2)
            resize()
            resize()
            capsule.status = { kind: "error", title: longReason, detail: "The player said no" }
            resize()
            capsule.status = busy("Saving the playlist…", 9)
            resize()
            verify(capsule.width <= 600)
        }
    }
}
