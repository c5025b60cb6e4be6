import QtQuick
import QtQuick.Controls
import QtTest
import Tavorin.Ui

// Qt's animation clock is stopped twice ("QUnifiedTimer::stopAnimationDriver: driver is not
// running") when, right after the last running animation has ended, an animation that
// begins with a pause is started and stopped, and started again before Qt takes the start
// in. The app's animations that can be started and stopped that way (a scroll bar's fade,
// a menu's scroll indicator's, a scroll view's bars', a skeleton card's pulse) wait with an
// animation instead, and give no such warning. A Timer sets it off just the same (Qt
// runs it as a pause on that clock), and Qt's lists hold pauses of their own; the app
// therefore keeps that one line out of its log (QtFalseAlarm).
Item {
    id: root
    width: 300
    height: 300

    Component {
        id: scrollBarOf
        ThemedScrollBar { height: 200; policy: ScrollBar.AlwaysOn }
    }
    Component {
        id: skeletonOf
        SkeletonCard { width: 100; visible: false; delay: 0.3 }
    }
    // A menu's scroll indicator, found as the item of its list that reports moves.
    Component {
        id: menuOf
        ThemedMenu {
            readonly property var indicator: contentItem.ScrollIndicator.vertical
            Component.onCompleted: indicator.active = true
            MenuItem { text: "One" }
            MenuItem { text: "Two" }
        }
    }
    // A scroll view whose content fits, with a bar made active as a hovered one is: its
    // bars have nothing to show, and no fade of theirs runs beside another's.
    Component {
        id: scrollViewOf
        ThemedScrollView {
            width: 100
            height: 100
            Component.onCompleted: ScrollBar.horizontal.active = true
            Item { implicitWidth: 50; implicitHeight: 50 }
        }
    }
    // What the scroll bar and the skeleton card did before: a run that starts with a pause.
    Component {
        id: pauseFirstOf
        Item {
            visible: false
            SequentialAnimation on opacity {
                running: visible
                PauseAnimation { duration: 300 }
                NumberAnimation { from: 0; to: 1; duration: 200 }
            }
        }
    }

    // A Timer: Qt runs it as a pause on the same clock.
    Component {
        id: timerOf
        Timer { interval: 300 }
    }

    QtObject { id: moved; property real value: 0 }
    property var item: null
    property var begin: null
    property var end: null
    property bool startedAgain: false
    property bool settled: false

    // The last running animation; as it ends, the item's animation is started and stopped,
    // and started again one turn later.
    NumberAnimation {
        id: last
        target: moved; property: "value"; from: 0; to: 1; duration: 50
        onFinished: {
            Qt.callLater(() => {
                root.begin(root.item)
                root.startedAgain = true
                afterwards.start()
            })
            root.begin(root.item)
            root.end(root.item)
        }
    }
    Timer { id: afterwards; interval: 100; onTriggered: root.settled = true }

    TestCase {
        name: "AnimationClock"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
            root.startedAgain = false
            root.settled = false
        }

        function test_startedStoppedAndStartedAgain_data() {
            return [
                { tag: "scroll bar fade", component: scrollBarOf,
                  begin: (bar) => bar.policy = ScrollBar.AsNeeded, end: (bar) => bar.policy = ScrollBar.AlwaysOn },
                { tag: "skeleton card pulse", component: skeletonOf,
                  begin: (card) => card.visible = true, end: (card) => card.visible = false },
                { tag: "menu scroll indicator fade", component: menuOf,
                  begin: (menu) => menu.indicator.active = false, end: (menu) => menu.indicator.active = true },
                { tag: "scroll view bars fade", component: scrollViewOf,
                  begin: (view) => view.ScrollBar.horizontal.active = false,
                  end: (view) => view.ScrollBar.horizontal.active = true },
                { tag: "a run that starts with a pause", component: pauseFirstOf, qtFault: true,
                  begin: (item) => item.visible = true, end: (item) => item.visible = false },
                { tag: "a timer", component: timerOf, qtFault: true,
                  begin: (timer) => timer.start(), end: (timer) => timer.stop() },
            ]
        }
        function test_startedStoppedAndStartedAgain(data) {
            // The case Qt gets wrong, so that the other rows are known to reach it.
            if (data.qtFault)
                ignoreWarning("QUnifiedTimer::stopAnimationDriver: driver is not running")
            root.item = createTemporaryObject(data.component, root)
            verify(root.item)
            root.begin = data.begin
            root.end = data.end
            last.start()
            tryVerify(() => root.startedAgain && root.settled)
        }
    }
}
