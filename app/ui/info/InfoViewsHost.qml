import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// Shows the info views in this window: the song popover beside the control that asked
// (or at the pointer when a menu asked), the album sheet over the window. A request whose
// control lies in another window is that window's; one without a control goes to the
// primary host (the main window's).
Item {
    id: host
    required property QtObject appModel
    property bool primary: false
    readonly property alias songPopover: songInfo
    readonly property alias albumSheet: albumInfo

    function mine(anchor) {
        return anchor ? anchor.Window.window === host.Window.window : host.primary
    }
    // The popover's place: right of the control (or at the pointer), inside the window.
    function place(popup, anchor) {
        const overlay = popup.parent
        let p
        if (anchor) {
            const at = anchor.mapToItem(overlay, anchor.width, 0)
            p = Qt.point(at.x + 8, at.y)
            if (p.x + popup.width > overlay.width - 8)
                p.x = anchor.mapToItem(overlay, 0, 0).x - popup.width - 8
        } else {
            p = InfoViews.pointerIn(overlay)
        }
        popup.x = Math.max(8, Math.min(p.x, overlay.width - popup.width - 8))
        popup.y = Math.max(8, Math.min(p.y, overlay.height - popup.height - 8))
    }

    Connections {
        target: InfoViews
        function onSongInfoRequested(songID, anchor) {
            if (!host.mine(anchor))
                return
            songInfo.close()
            songInfo.songID = songID
            songInfo.open()
            host.place(songInfo, anchor)
        }
        function onAlbumInfoRequested(songID, anchor) {
            if (!host.mine(anchor))
                return
            albumInfo.songID = songID
            albumInfo.shown = true
        }
    }

    SongInfoPopover {
        id: songInfo
        appModel: host.appModel
        // It grows as the song loads: keep it inside the window.
        onHeightChanged: if (opened) y = Math.max(8, Math.min(y, parent.height - height - 8))
    }
    AlbumInfoSheet {
        id: albumInfo
        appModel: host.appModel
        onDismissed: shown = false
    }
}
