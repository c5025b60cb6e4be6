import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A 24-point round button of an Up Next row's hover buttons.
AbstractButton {
    id: circle
    property string symbol
    property string help
    property bool guru: false

    implicitWidth: 24
    implicitHeight: 24
    hoverEnabled: true
    Accessible.name: help

    HoverHelp { text: circle.help; hovered: circle.hovered }

    background: Item {
        Rectangle {
            anchors.fill: parent
            visible: !circle.guru
            radius: 12
            color: Qt.rgba(1, 1, 1, circle.hovered ? 0.2 : 0.12)
        }
        // The Guru button's own circle: indigo through purple to pink.
        Rectangle {
            objectName: "guruCircle"
            anchors.fill: parent
            visible: circle.guru
            radius: 12
            opacity: circle.hovered ? 1 : 0.92
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(94 / 255, 92 / 255, 230 / 255, 1) }
                GradientStop { position: 0.5; color: Theme.purple }
                GradientStop { position: 1; color: Qt.rgba(1, 55 / 255, 95 / 255, 1) }
            }
        }
    }
    contentItem: SymbolIcon {
        name: circle.symbol
        size: 10
        font.weight: Font.Bold
        color: circle.guru ? "white" : Theme.text
    }
}
