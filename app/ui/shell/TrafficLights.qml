import QtQuick
import Tavorin.Ui

// The window's close, minimise and zoom buttons, drawn by the app in its own header.
Item {
    id: lights
    required property Window window

    implicitWidth: 54
    implicitHeight: 16

    readonly property var kinds: [
        { name: "close", colour: "#ff5f57", glyph: "xmark" },
        { name: "minimize", colour: "#febc2e", glyph: "minus" },
        { name: "zoom", colour: "#28c840", glyph: "chevron.down" }
    ]

    HoverHandler { id: hover }

    Repeater {
        model: lights.kinds
        delegate: Item {
            id: light
            required property var modelData
            required property int index
            objectName: "light:" + modelData.name
            x: index * 20
            width: 14
            height: 16

            Rectangle {
                anchors.centerIn: parent
                width: 12
                height: 12
                radius: 6
                color: lights.window.active || hover.hovered ? light.modelData.colour : Theme.controlBorder
                border.width: 0.5
                border.color: Qt.darker(color, 1.25)
                SymbolIcon {
                    anchors.centerIn: parent
                    name: light.modelData.glyph
                    size: 7
                    color: Theme.alpha("black", 0.6)
                    visible: hover.hovered
                }
            }
            TapHandler {
                onTapped: {
                    if (light.modelData.name === "close")
                        lights.window.close()
                    else if (light.modelData.name === "minimize")
                        lights.window.showMinimized()
                    else if (lights.window.visibility === Window.Maximized)
                        lights.window.showNormal()
                    else
                        lights.window.showMaximized()
                }
            }
        }
    }
}
