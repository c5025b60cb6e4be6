import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A one-line text field of the info views: rounded border, the window's colours, 12-point
// text. `edited` reports each change the user makes.
TextField {
    id: field
    signal edited(string text)

    implicitHeight: 24
    leftPadding: 7
    rightPadding: 7
    topPadding: 3
    bottomPadding: 3
    color: Theme.text
    placeholderTextColor: Theme.textTertiary
    selectionColor: Theme.alpha(Theme.blue, 0.6)
    selectedTextColor: Theme.text
    font.pixelSize: 12
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    onTextEdited: field.edited(text)
    background: Rectangle {
        radius: 5
        color: Theme.alpha("white", 0.06)
        border.color: field.activeFocus ? Theme.alpha(Theme.blue, 0.7) : Theme.alpha("white", 0.12)
    }
}
