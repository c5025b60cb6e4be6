import QtQuick
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The header of a sheet: a glowing round badge, a title and an optional subtitle.
Row {
    id: header
    property string icon
    property color fill: Theme.blue
    property Gradient fillGradient: null
    property color glow: Theme.blue
    property string title
    property string subtitle: ""

    spacing: 14

    Item {
        width: 44
        height: 44
        anchors.verticalCenter: parent.verticalCenter
        // The glow is drawn from the badge's round shape alone: no copy of the badge and
        // no blur passes (the software renderer draws no shaders: none there).
        RectangularGlow {
            y: 3
            width: parent.width
            height: parent.height
            visible: GraphicsInfo.api !== GraphicsInfo.Software
            glowRadius: 4
            spread: 0.5
            color: Theme.alpha(header.glow, 0.45)
            cornerRadius: width / 2 + glowRadius
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: header.fill
            gradient: header.fillGradient
        }
        SymbolIcon {
            anchors.centerIn: parent
            name: header.icon
            size: 20
            color: "white"
        }
    }

    Column {
        spacing: 3
        anchors.verticalCenter: parent.verticalCenter
        width: header.width > 0 ? Math.max(0, header.width - 58) : implicitWidth
        Text {
            textFormat: Text.PlainText
            text: header.title
            color: Theme.text
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Text {
            textFormat: Text.PlainText
            visible: header.subtitle !== ""
            text: header.subtitle
            width: parent.width
            color: Theme.textSecondary
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
}
