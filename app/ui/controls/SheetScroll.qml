import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The body of a sheet or popover: the one item it holds (a Column, say) is shown whole
// where its window has room for it; in a window too short for it, the body is as tall as
// the window leaves and scrolls (the wheel, a drag, the bar at its side), so every part
// of the sheet, its buttons too, can be reached at the window's smallest size.
// `reserved` is the height the sheet shows outside the body (its paddings, a part of its
// own above or below); `margin` the room kept between the sheet and the window's edges.
// A control inside that takes the keyboard focus is scrolled into view (the window's focus
// ring view sees to that for every scrolling view).
Flickable {
    id: scroll
    property real reserved: 0
    property real margin: 8
    // The one item the body holds, shown in the scrolled area.
    default property Item body
    onBodyChanged: if (body) body.parent = contentItem
    Component.onCompleted: if (body) body.parent = contentItem
    // The height the window leaves the body: all of the content where it has room.
    readonly property real room: Window.height > 0 ? Math.max(80, Window.height - 2 * margin - reserved) : contentHeight
    readonly property bool scrolls: contentHeight > height + 0.5

    implicitWidth: contentWidth
    implicitHeight: Math.min(contentHeight, room)
    contentWidth: body ? body.width : 0
    contentHeight: body ? body.height : 0
    clip: scrolls
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    interactive: scrolls
    ScrollBar.vertical: ThemedScrollBar {
        objectName: "sheetScrollBar"
        policy: scroll.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    // A body that shrinks leaves no empty room at the end.
    onContentHeightChanged: if (contentY > Math.max(0, contentHeight - height)) contentY = Math.max(0, contentHeight - height)
}
