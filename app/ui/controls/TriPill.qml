import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The name pill: one of six looks, an optional count, and a help text.
AbstractButton {
    id: pill
    property string title
    property int pillState: PillState.Off
    property string help: ""
    property var count: undefined
    property var accent: undefined
    property bool compact: false
    property bool italic: false
    // The widest the pill may be; a longer title is cut at its end to fit inside it.
    property real maxWidth: Infinity

    readonly property var look: PillLooks.triPill(pillState, accent)
    readonly property real hpad: compact ? 9 : 13
    readonly property bool hasCount: count !== undefined && count !== null

    implicitHeight: compact ? 24 : 32
    // The content's width with the whole title, whatever the title is cut to.
    readonly property real naturalContentWidth: (look.icon !== "" ? icon.width + content.spacing : 0) + titleText.implicitWidth
                                                + (hasCount ? content.spacing + countText.implicitWidth : 0)
    implicitWidth: Math.min(naturalContentWidth + 2 * hpad, maxWidth)
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: help

    HoverHelp { text: pill.help; hovered: pill.hovered }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: pill.look.fill
            border.width: pill.look.dashed ? 0 : 1.5
            border.color: pill.look.border
        }
        DashedCapsule {
            anchors.fill: parent
            visible: pill.look.dashed
            color: pill.look.border
            lineWidth: 1.5
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "white"
            opacity: pill.pressed ? 0.10 : pill.hovered ? 0.05 : 0
        }
        FocusRing { visible: pill.visualFocus }
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 5
            SymbolIcon {
                id: icon
                visible: pill.look.icon !== ""
                name: pill.look.icon
                size: 10
                color: pill.look.iconColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: titleText
                objectName: "pillTitle"
                textFormat: Text.PlainText
                text: pill.title
                color: pill.look.titleColor
                font.pixelSize: pill.compact ? 11.5 : 13
                font.weight: Font.DemiBold
                font.italic: pill.italic
                elide: Text.ElideRight
                width: Math.max(0, Math.min(implicitWidth, pill.width - 2 * pill.hpad - pill.naturalContentWidth + implicitWidth))
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    visible: pill.look.struck
                    width: parent.width
                    height: 1.2
                    y: Math.round(parent.height / 2)
                    color: pill.look.strikeColor
                }
            }
            Text {
                id: countText
                textFormat: Text.PlainText
                visible: pill.hasCount
                text: visible ? Format.count(pill.count) : ""
                color: Theme.textTertiary
                opacity: 0.75
                font.pixelSize: 10
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
