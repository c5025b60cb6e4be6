import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The window's prominent button: a white bold label with its symbol on a capsule filled
// with the Guru gradient, glowing purple below. Drawn at `dimmed` opacity while disabled.
AbstractButton {
    id: button
    property string symbol: ""
    property string help: ""
    property real fontSize: 13
    property real padH: 16
    property real padV: 9
    property real fixedHeight: 0
    property real dimmed: 0.5
    property real glowOpacity: 0.45

    implicitWidth: row.implicitWidth + 2 * padH
    implicitHeight: fixedHeight > 0 ? fixedHeight : row.implicitHeight + 2 * padV
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : dimmed
    Accessible.role: Accessible.Button
    Accessible.name: text

    HoverHelp { text: button.help; hovered: button.hovered }

    background: Item {
        Rectangle {
            id: fill
            anchors.fill: parent
            radius: height / 2
            gradient: GuruGradient {}
            visible: GraphicsInfo.api === GraphicsInfo.Software
        }
        DropShadow {
            anchors.fill: fill
            source: fill
            visible: GraphicsInfo.api !== GraphicsInfo.Software
            verticalOffset: 3
            radius: 10
            samples: 21
            color: Qt.rgba(191 / 255, 90 / 255, 242 / 255, button.glowOpacity)
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "white"
            opacity: button.pressed ? 0.14 : button.hovered ? 0.08 : 0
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
                size: button.fontSize
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: button.text
                color: "white"
                font.pixelSize: button.fontSize
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
