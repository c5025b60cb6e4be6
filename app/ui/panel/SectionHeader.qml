import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A pill group's title: a fold button with a chevron that points down while open. Beside
// a row it takes a fixed 72-point column; inline in a flow it takes its natural width.
AbstractButton {
    id: header
    required property NameGroupsModel groups
    required property string section
    property string title
    property string help
    property bool folded: false
    property bool inlineUnit: false
    property bool first: true

    objectName: "header:" + section + (inlineUnit ? ":inline" : "")
    implicitWidth: inlineUnit ? headerRow.implicitWidth + (first ? 0 : 10) : 72
    implicitHeight: inlineUnit ? 32 : 32
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    enabled: groups.collapsible
    Accessible.role: Accessible.Button
    Accessible.name: help
    onClicked: groups.toggleFold(section)

    HoverHelp { text: header.help; hovered: header.hovered }

    background: null
    contentItem: Item {
        Row {
            id: headerRow
            x: header.inlineUnit && !header.first ? 10 : 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            SymbolIcon {
                visible: header.groups.collapsible
                name: "chevron.right"
                size: 9
                color: Theme.textSecondary
                rotation: header.folded ? 0 : 90
                Behavior on rotation {
                    SpringAnimation { spring: Motion.listSpring; damping: Motion.listDamping; epsilon: 0.25 }
                }
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: header.title
                color: header.hovered ? Qt.lighter(header.groups.accent, 1.15) : header.groups.accent
                font.pixelSize: 11
                font.weight: Font.Black
                font.letterSpacing: 0.6
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Rectangle {
            anchors.fill: headerRow
            anchors.margins: -3
            radius: 4
            color: "transparent"
            border.width: header.visualFocus ? 2 : 0
            border.color: Theme.alpha(Theme.blue, 0.8)
        }
    }
}
