import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One item of the application's menus: a command with its shortcut and check mark, a
// section header or a separator.
ThemedMenuItem {
    id: item
    property var entry: ({})
    signal chosen(string id)

    readonly property string kind: entry.kind ?? "item"
    text: kind === "item" ? (entry.title ?? "") : ""
    enabled: kind === "item" && (entry.enabled ?? false)
    implicitHeight: kind === "separator" ? 9 : (kind === "header" ? 22 : 26)
    rightPadding: 16 + shortcutText.implicitWidth + (kind === "item" ? 16 : 0)
    leftPadding: 26
    onTriggered: item.chosen(entry.id ?? "")

    Text {
        visible: item.kind === "item" && (item.entry.checked ?? false)
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        text: "\u2713"
        color: item.highlighted ? "white" : Theme.text
        font.pixelSize: 12
    }
    Text {
        id: shortcutText
        textFormat: Text.PlainText
        visible: item.kind === "item"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: item.kind === "item" ? (item.entry.shortcut ?? "") : ""
        color: item.highlighted && item.enabled ? "white" : Theme.textTertiary
        font.pixelSize: 12
    }
    Text {
        textFormat: Text.PlainText
        visible: item.kind === "header"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        text: item.entry.title ?? ""
        color: Theme.textTertiary
        font.pixelSize: 11
        font.bold: true
    }
    Rectangle {
        visible: item.kind === "separator"
        anchors.verticalCenter: parent.verticalCenter
        x: 4
        width: parent.width - 8
        height: 1
        color: Theme.controlBorder
    }
}
