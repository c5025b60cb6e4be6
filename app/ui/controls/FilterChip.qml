import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A removable chip for a filter in force; a click clears it.
AbstractButton {
    id: chip
    property string title
    property color color: Theme.blue

    implicitHeight: 26
    implicitWidth: row.implicitWidth + 11 + 8
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: "Clear this filter"

    HoverHelp { text: "Clear this filter"; hovered: chip.hovered }

    background: Rectangle {
        radius: height / 2
        color: Theme.alpha(chip.color, chip.hovered ? 0.24 : 0.15)
        border.width: 1
        border.color: chip.color
        FocusRing { visible: chip.visualFocus }
    }
    contentItem: Item {
        Row {
            id: row
            x: 11
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                textFormat: Text.PlainText
                text: chip.title
                color: Theme.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
            SymbolIcon {
                name: "xmark"
                size: 9
                color: Theme.text
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
