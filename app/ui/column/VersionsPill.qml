import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The versions pill: how many versions of the song the library holds; a click opens
// their list under it, with Play next and the selection in the player per version.
// A small plain capsule: white at 4 % under tertiary text at rest, 8 % under secondary
// text while the list is open, no edge. The now action bar draws it as its own pills.
ActionPill {
    id: pill
    property QtObject appModel: null
    // The song whose versions the list shows.
    property string songID: ""
    property bool showingVersions: false

    objectName: "versionsPill"
    implicitHeight: 22
    symbol: "square.stack.3d.up"
    fill: Qt.rgba(1, 1, 1, showingVersions ? 0.08 : 0.04)
    textColor: showingVersions ? Theme.textSecondary : Theme.textTertiary
    borderColor: "transparent"
    onClicked: showingVersions = !showingVersions
    // The list is the versions of the song it was opened for: another song closes it.
    onSongIDChanged: showingVersions = false

    Popup {
        id: versionsPopup
        objectName: "versionsPopup"
        // At the list's own width, under the pill, moved left as far as it must to stay
        // inside the window rather than squeezed against its edge.
        readonly property real listWidth: contentItem.implicitWidth
        readonly property point origin: pill.Window.window && visible ? pill.mapToItem(null, 0, 0) : Qt.point(0, 0)
        readonly property real room: pill.Window.window ? pill.Window.window.width - 12 : listWidth
        width: listWidth
        x: Math.max(6 - origin.x, Math.min(0, room - origin.x - width))
        y: pill.height + 6
        margins: -1
        padding: 0
        // Takes the keys while open, so Escape closes the list.
        focus: true
        visible: pill.showingVersions
        onClosed: pill.showingVersions = false
        background: Rectangle {
            radius: 12
            color: Theme.panelRaised
            border.color: Theme.controlBorder
        }
        contentItem: Item {
            implicitWidth: listLoader.implicitWidth
            implicitHeight: listLoader.implicitHeight
            Loader {
                id: listLoader
                active: versionsPopup.visible
                sourceComponent: VersionsList {
                    appModel: pill.appModel
                    songID: pill.songID
                    onCloseRequested: pill.showingVersions = false
                }
            }
            // The window's tooltip lies under its popups: the list shows its own.
            HelpTipView {}
        }
    }
}
