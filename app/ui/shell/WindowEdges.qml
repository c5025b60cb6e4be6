import QtQuick
import QtQuick.Window

// Grips along the left, right and bottom edges and the lower corners of a frameless
// window: a press resizes it through the window system.
Item {
    id: edges
    required property Window window
    // False for a window whose height follows its content: left and right grips only.
    property bool resizesHeight: true
    anchors.fill: parent

    Repeater {
        model: edges.resizesHeight ? all : all.slice(0, 2)
        readonly property var all: [
            { edges: Qt.LeftEdge, x: 0, y: 8, w: 5, h: -16, cursor: Qt.SizeHorCursor },
            { edges: Qt.RightEdge, x: -5, y: 8, w: 5, h: -16, cursor: Qt.SizeHorCursor },
            { edges: Qt.BottomEdge, x: 8, y: -5, w: -16, h: 5, cursor: Qt.SizeVerCursor },
            { edges: Qt.RightEdge | Qt.BottomEdge, x: -8, y: -8, w: 8, h: 8, cursor: Qt.SizeFDiagCursor },
            { edges: Qt.LeftEdge | Qt.BottomEdge, x: 0, y: -8, w: 8, h: 8, cursor: Qt.SizeBDiagCursor }
        ]
        delegate: MouseArea {
            required property var modelData
            x: modelData.x < 0 ? edges.width + modelData.x : modelData.x
            y: modelData.y < 0 ? edges.height + modelData.y : modelData.y
            width: modelData.w < 0 ? edges.width + modelData.w : modelData.w
            height: modelData.h < 0 ? edges.height + modelData.h : modelData.h
            cursorShape: modelData.cursor
            onPressed: edges.window.startSystemResize(modelData.edges)
        }
    }
}
