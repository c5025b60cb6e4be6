import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A capsule pill of the now action bar: a look-up (with its indicator border), the
// versions pill or Add to Library. Its menu opens on a right-click also while disabled.
AbstractButton {
    id: pill
    property string symbol: ""
    property string help: ""
    property color textColor: Theme.textSecondary
    property color fill: Qt.rgba(1, 1, 1, 0.06)
    property color borderColor: Qt.rgba(1, 1, 1, 0.08)
    property bool greenFill: false
    property bool busy: false
    signal menuRequested()
    // The width besides the text: the padding and the symbol.
    readonly property real chrome: 20 + (busy ? 12 + content.spacing : symbol !== "" ? symbolIcon.implicitWidth + content.spacing : 0)

    implicitHeight: 26
    implicitWidth: content.implicitWidth + 20
    hoverEnabled: true
    opacity: enabled ? 1 : 0.4
    Accessible.name: text
    Accessible.description: help

    HoverHelp { text: pill.help; hovered: hoverArea.hovered }
    HoverHandler { id: hoverArea }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: true
        onTapped: if (!PopupGuard.covered(pill)) pill.menuRequested()
    }

    background: Rectangle {
        radius: height / 2
        color: pill.greenFill ? "transparent" : pill.fill
        gradient: pill.greenFill ? green : null
        border.width: 1
        border.color: pill.borderColor
        Gradient {
            id: green
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.alpha(Theme.green, 0.42) }
            GradientStop { position: 1; color: Theme.alpha(Theme.green, 0.14) }
        }
    }
    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: 26
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 5
            ThemedBusyIndicator {
                color: pill.textColor
                visible: pill.busy
                running: pill.busy
                width: 12
                height: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            SymbolIcon {
                id: symbolIcon
                visible: pill.symbol !== "" && !pill.busy
                name: pill.symbol
                size: 10
                color: pill.textColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                textFormat: Text.PlainText
                text: pill.text
                color: pill.textColor
                font.pixelSize: 12
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
