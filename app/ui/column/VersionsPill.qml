import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The versions pill: how many versions of the song the library holds; a click opens
// their list under it, with Play next and the selection in the player per version.
ActionPill {
    id: pill
    property QtObject appModel: null
    // The song whose versions the list shows.
    property string songID: ""
    property bool showingVersions: false

    objectName: "versionsPill"
    symbol: "square.stack.3d.up"
    fill: Qt.rgba(1, 1, 1, showingVersions ? 0.14 : 0.06)
    borderColor: Theme.alpha(Theme.green, 0.35)
    onClicked: showingVersions = !showingVersions

    Popup {
        id: versionsPopup
        objectName: "versionsPopup"
        y: pill.height + 6
        padding: 0
        visible: pill.showingVersions
        onClosed: pill.showingVersions = false
        background: Rectangle {
            radius: 12
            color: Theme.panelRaised
            border.color: Theme.controlBorder
        }
        contentItem: Loader {
            active: versionsPopup.visible
            sourceComponent: VersionsList {
                appModel: pill.appModel
                songID: pill.songID
                onCloseRequested: pill.showingVersions = false
            }
        }
    }
}
