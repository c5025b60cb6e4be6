import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A menu entry from a map of title, action, enabled and an optional symbol; an empty
// title is a divider.
ThemedMenuItem {
    id: item
    property var entry: ({})
    signal chosen(string action)

    readonly property bool divider: (entry.title ?? "") === ""
    text: entry.title ?? ""
    symbol: entry.symbol ?? ""
    enabled: !divider && (entry.enabled ?? true)
    implicitHeight: divider ? 9 : 26
    onTriggered: item.chosen(entry.action ?? "")

    Rectangle {
        visible: item.divider
        anchors.verticalCenter: parent.verticalCenter
        x: 4
        width: parent.width - 8
        height: 1
        color: Theme.controlBorder
    }
}
