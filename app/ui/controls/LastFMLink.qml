import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// "Data from Last.fm" link: opens the song's page, or last.fm without one.
AbstractButton {
    id: link
    property url url
    property real size: 11
    readonly property bool hasPage: url.toString() !== ""

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Link
    Accessible.name: text
    onClicked: LastFmLink.openUrl(url)

    HoverHelp { text: LastFmLink.help(link.hasPage); hovered: link.hovered }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    background: null
    contentItem: Row {
        id: row
        spacing: 2
        Text {
            textFormat: Text.PlainText
            text: link.text
            color: Theme.textTertiary
            font.pixelSize: link.size
            font.weight: Font.DemiBold
            font.underline: link.hovered
            anchors.verticalCenter: parent.verticalCenter
        }
        SymbolIcon {
            name: "arrow.up.right"
            size: link.size - 3
            color: Theme.textTertiary
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
