import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The versions pill: how many versions of the song the library holds; a click opens
// their list under it.
ActionPill {
    id: pill
    property var versions: []
    property bool showingVersions: false

    objectName: "versionsPill"
    symbol: "square.stack.3d.up"
    fill: Qt.rgba(1, 1, 1, showingVersions ? 0.14 : 0.06)
    borderColor: Theme.alpha(Theme.green, 0.35)
    onClicked: showingVersions = !showingVersions

    ThemedPopover {
        id: versionsPopup
        objectName: "versionsPopup"
        y: pill.height + 6
        width: 300
        padding: 10
        visible: pill.showingVersions
        onClosed: pill.showingVersions = false
        contentItem: Column {
            spacing: 6
            Text {
                text: "VERSIONS IN YOUR LIBRARY"
                color: Theme.textSecondary
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 0.6
            }
            Repeater {
                model: pill.versions
                delegate: Column {
                    required property var modelData
                    width: 280
                    Text {
                        width: parent.width
                        text: modelData.title
                        color: Theme.text
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: modelData.details
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
