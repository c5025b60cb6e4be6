import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The tiny button at the end of an open section that shows its name order and steps to
// the next one: A–Z, Popular, Custom.
AbstractButton {
    id: cycler
    required property NameGroupsModel groups
    required property string section
    property string label
    property string help

    objectName: "cycler:" + section
    implicitWidth: cyclerRow.implicitWidth + 4
    implicitHeight: 32
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: help
    onClicked: groups.cycleSort(section)

    HoverHelp { text: cycler.help; hovered: cycler.hovered }

    background: null
    contentItem: Item {
        Row {
            id: cyclerRow
            x: 4
            spacing: 3
            anchors.verticalCenter: parent.verticalCenter
            opacity: cycler.hovered || cycler.visualFocus ? 1 : 0.35
            SymbolIcon {
                name: "arrow.up.arrow.down"
                size: 8
                color: cycler.hovered ? Theme.textSecondary : Theme.textTertiary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: cycler.label
                color: cycler.hovered ? Theme.textSecondary : Theme.textTertiary
                font.pixelSize: 10
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
