import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The settings capsule button: 13 semibold, 30 high, white at 8% (14% while pressed); red
// text for a destructive one; 45% opacity while disabled.
AbstractButton {
    id: button
    property bool destructive: false
    property string help: ""
    // Closes its window or throws work away (a Close, a Cancel, a Clear): the focus of a
    // control that went is never handed to it.
    property bool dismissive: false

    implicitHeight: 30
    implicitWidth: label.implicitWidth + 28
    opacity: enabled ? 1 : 0.45
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: text

    HoverHelp { text: button.help; hovered: button.hovered }

    background: Rectangle {
        radius: height / 2
        color: Theme.alpha("white", button.down ? 0.14 : 0.08)
        FocusRing { visible: button.visualFocus }
    }
    contentItem: Text {
        id: label
        textFormat: Text.PlainText
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.destructive ? Theme.red : Theme.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
