import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The wide call to action of the vibe windows: bold white label and symbol on the vibe
// gradient in a capsule with a purple glow; the whole capsule takes the click. Half
// opaque while disabled.
AbstractButton {
    id: button
    property string symbol: ""
    property string help: ""

    implicitWidth: row.implicitWidth + 32
    implicitHeight: 36
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: help

    HoverHelp { text: button.help; hovered: button.hovered }

    background: Item {
        Rectangle {
            id: capsule
            anchors.fill: parent
            radius: height / 2
            gradient: VibeGradient {}
            visible: GraphicsInfo.api === GraphicsInfo.Software
        }
        DropShadow {
            anchors.fill: capsule
            source: capsule
            visible: GraphicsInfo.api !== GraphicsInfo.Software
            verticalOffset: 3
            radius: 10
            samples: 21
            color: Theme.alpha(Theme.purple, 0.45)
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.alpha("white", button.pressed ? 0.18 : button.hovered ? 0.1 : 0)
        }
        FocusRing { visible: button.visualFocus }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                visible: button.symbol !== ""
                name: button.symbol
                size: 13
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.text
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 13
                font.weight: Font.Bold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
