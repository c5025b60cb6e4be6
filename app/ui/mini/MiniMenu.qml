import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A menu built from entries ({action, text, enabled, checkable, checked}; "-" a divider);
// a chosen entry reports its action. It is a window of its own, so it opens whole beside
// the small mini player; the arrow keys move through it (round past either end), Return
// chooses, Escape closes.
// It is as wide as its longest item up to the screen's width, where longer titles end in
// "…", and as tall as its items up to the screen's height, where it scrolls.
//
// A song's menu names its song in `songID` when it opens, and its picks are for that song.
// `showing` is the song the window shows now; when it is another than the menu's, the menu
// closes: its items described the song that was shown.
MenuWindow {
    id: menu
    property var entries: []
    property string songID: ""
    property string showing: songID
    signal chosen(string action)

    onShowingChanged: if (visible && showing !== songID) dismiss()

    color: "#2a2b30"
    FontMetrics { id: metrics; font.pixelSize: 13 }
    readonly property real widest: {
        let w = 0
        for (const e of entries)
            w = Math.max(w, metrics.advanceWidth("\u2003" + (e.text || "")))
        return w
    }
    width: Math.min(widthLimit, Math.ceil(Math.max(180, widest + 44)))
    height: Math.min(heightLimit, Math.ceil(list.implicitHeight + 10))

    property int current: -1
    // Opened by a key, its first item is chosen; opened by the pointer, none.
    onOpened: {
        current = -1
        scroller.contentY = 0
        keys.forceActiveFocus()
        if (LastPress.byKey())
            step(1)
    }
    // The chosen row in view when the keys move past the shown part of a long menu.
    onCurrentChanged: {
        const row = current >= 0 ? rows.itemAt(current) : null
        if (!row)
            return
        if (row.y < scroller.contentY)
            scroller.contentY = row.y
        else if (row.y + row.height > scroller.contentY + scroller.height)
            scroller.contentY = row.y + row.height - scroller.height
    }

    function usable(i) {
        const e = entries[i]
        return e !== undefined && e.action !== "-" && (e.enabled ?? true)
    }
    function step(by) {
        for (let n = 1; n <= entries.length; ++n) {
            const i = ((current < 0 && by < 0 ? entries.length : current) + by * n + entries.length * 2) % entries.length
            if (usable(i)) {
                current = i
                return
            }
        }
    }
    function choose(i) {
        if (!usable(i))
            return
        const action = entries[i].action
        menu.dismiss()
        menu.chosen(action)
    }
    // Opens at the pointer, or at a point of an item (as a button's menu below it).
    function popup(item, x, y) {
        // The entries may have just changed: the menu takes its new height before it is
        // placed, so that it opens above the point when there is no room below.
        list.forceLayout()
        if (item)
            openAt(item, x ?? 0, y ?? 0)
        else
            openAtPointer()
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: Theme.controlBorder
        border.width: 1
    }

    Item {
        id: keys
        anchors.fill: parent
        focus: true
        Keys.onUpPressed: menu.step(-1)
        Keys.onDownPressed: menu.step(1)
        Keys.onReturnPressed: menu.choose(menu.current)
        Keys.onEnterPressed: menu.choose(menu.current)
        Keys.onEscapePressed: menu.dismiss()
    }

    Flickable {
        id: scroller
        objectName: "menuScroller"
        x: 5
        y: 5
        width: menu.width - 10
        height: menu.height - 10
        contentWidth: width
        contentHeight: list.implicitHeight
        clip: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ThemedScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

        Column {
            id: list
            width: scroller.width
            Repeater {
                id: rows
                model: menu.entries
                delegate: Item {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property bool divider: modelData.action === "-"
                    readonly property bool usable: !divider && (modelData.enabled ?? true)
                    objectName: "menu:" + modelData.action
                    width: list.width
                    height: divider ? 9 : 26
                    Rectangle {
                        visible: row.divider
                        anchors.verticalCenter: parent.verticalCenter
                        x: 4
                        width: parent.width - 8
                        height: 1
                        color: Theme.controlBorder
                    }
                    Rectangle {
                        visible: !row.divider && menu.current === row.index && row.usable
                        anchors.fill: parent
                        radius: 5
                        color: Theme.blue
                    }
                    Text {
                        objectName: "menuTitle"
                        visible: !row.divider
                        x: 10
                        width: parent.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: (row.modelData.checkable ? (row.modelData.checked ? "\u2713 " : "\u2003") : "") + (row.modelData.text ?? "")
                        color: !row.usable ? Theme.textTertiary : menu.current === row.index ? "white" : Theme.text
                        font.pixelSize: 13
                        elide: Text.ElideRight
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !row.divider
                        hoverEnabled: true
                        onEntered: if (row.usable) menu.current = row.index
                        onExited: if (menu.current === row.index) menu.current = -1
                        onClicked: menu.choose(row.index)
                    }
                }
            }
        }
    }
}
