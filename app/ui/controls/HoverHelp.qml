import QtQuick
import Tavorin.Ui

// Reports the hovered control and its help text to the window's one tooltip.
Item {
    id: help
    property Item target: parent
    property string text: ""
    property bool hovered: false

    onHoveredChanged: Tips.hover(target, text, hovered)
    onTextChanged: if (hovered) Tips.hover(target, text, true)
    Component.onDestruction: Tips.hover(target, "", false)
}
