import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The wide call to action of a sheet: bold label and symbol on a gradient in a capsule
// with a glow, by default the crowd sheets' dark ink on the amber accent; the whole
// capsule takes the click. Half opaque while disabled.
AbstractButton {
    id: button
    property string symbol: ""
    property string help: ""
    property Gradient fill: AccentGradient {}
    property color glow: Theme.alpha(Theme.orange, 0.4)
    property color ink: Qt.rgba(28 / 255, 20 / 255, 4 / 255, 1)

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
        // The glow below is drawn from the capsule's shape alone: no copy of the capsule
        // and no blur passes (the software renderer draws no shaders: none there).
        RectangularGlow {
            y: 3
            width: parent.width
            height: parent.height
            visible: GraphicsInfo.api !== GraphicsInfo.Software
            glowRadius: 4
            spread: 0.5
            color: button.glow
            cornerRadius: height / 2 + glowRadius
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            gradient: button.fill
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
                color: button.ink
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.text
                textFormat: Text.PlainText
                color: button.ink
                font.pixelSize: 13
                font.weight: Font.Bold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
