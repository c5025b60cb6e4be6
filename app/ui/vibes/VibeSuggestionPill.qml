import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One vibe Claude suggested for a song: the name, the confidence dots and, while it is
// pending, the × that rejects it. A click on a pending pill accepts it; its look tells
// the status. `pill` is {name, dots, help, status, look} from VibeText.
AbstractButton {
    id: pill
    required property var suggestion
    readonly property var look: suggestion.look
    signal accepted()
    signal rejected()

    objectName: "pill:" + suggestion.name
    implicitWidth: row.implicitWidth + 18
    implicitHeight: Math.max(22, row.implicitHeight + 8)
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: if (look.accepts) accepted()
    Accessible.role: Accessible.Button
    Accessible.name: suggestion.name

    readonly property color tone: look.tone === "amber" ? Theme.orange
                                  : look.tone === "onGreen" ? "black" : Theme.textTertiary

    // Over the × its own help shows, not the reason.
    HoverHelp { text: pill.suggestion.help; hovered: pill.hovered && !reject.hovered }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: pill.look.filled ? Theme.green
                                    : pill.look.accepts && pill.hovered ? Theme.alpha(Theme.orange, 0.12) : "transparent"
        }
        DashedCapsule {
            anchors.fill: parent
            visible: pill.look.dashed
            color: Theme.alpha(Theme.orange, 0.9)
            lineWidth: 1.2
        }
        FocusRing { visible: pill.visualFocus }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.suggestion.name
                textFormat: Text.PlainText
                color: pill.tone
                font.pixelSize: 12
                font.weight: Font.Medium
                font.strikeout: pill.look.struck
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: pill.suggestion.dots
                color: pill.tone
                font.pixelSize: 8
            }
            AbstractButton {
                id: reject
                objectName: "reject:" + pill.suggestion.name
                visible: pill.look.showsReject
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                hoverEnabled: true
                onClicked: pill.rejected()
                HoverHelp { text: "Reject: never suggested again for this song"; hovered: reject.hovered }
                background: null
                contentItem: SymbolIcon {
                    name: "xmark"
                    size: 9
                    font.bold: true
                    color: reject.hovered ? Theme.text : Theme.textSecondary
                }
            }
        }
    }
}
