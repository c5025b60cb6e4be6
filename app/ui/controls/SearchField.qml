import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The capsule search field: magnifier, a plain text field and a clear button. The text
// belongs to the creator; `fieldWidth` fixes the text part's width (negative: stretch).
Rectangle {
    id: search
    property alias text: field.text
    property string prompt: ""
    property real fieldWidth: -1
    property alias field: field
    signal accepted()

    implicitHeight: 28
    // A fixed text part keeps room for the clear button, which comes with the first
    // character, so the capsule does not change size under the typing.
    implicitWidth: fieldWidth >= 0 ? 24 + glass.width + row.spacing + fieldWidth + row.spacing + clear.width
                                   : row.implicitWidth + 24
    radius: height / 2
    color: Theme.background
    border.color: field.activeFocus ? Theme.alpha(Theme.blue, 0.7) : Theme.controlBorder
    border.width: 1

    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        width: search.width - 24

        SymbolIcon {
            id: glass
            name: "magnifyingglass"
            size: 12
            color: Theme.textSecondary
            anchors.verticalCenter: parent.verticalCenter
        }
        TextField {
            id: field
            width: search.fieldWidth >= 0 ? search.fieldWidth
                                          : Math.max(40, row.width - glass.width - row.spacing - (clear.visible ? clear.width + row.spacing : 0))
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: search.prompt
            placeholderTextColor: Theme.textTertiary
            color: Theme.text
            selectionColor: Theme.alpha(Theme.blue, 0.5)
            selectedTextColor: "white"
            font.pixelSize: 13
            leftPadding: 0
            rightPadding: 0
            topPadding: 2
            bottomPadding: 2
            background: null
            onAccepted: search.accepted()
        }
        AbstractButton {
            id: clear
            objectName: "clearSearch"
            visible: field.text !== ""
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Button
            Accessible.name: "Clear"
            focusPolicy: Qt.NoFocus
            onClicked: field.text = ""
            background: null
            contentItem: SymbolIcon {
                name: "xmark.circle.fill"
                size: 12
                color: Theme.textSecondary
            }
        }
    }
}
