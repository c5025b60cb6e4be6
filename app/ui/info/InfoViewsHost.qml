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
    // What the song popover was opened for: the control that asked, or else the point
    // where the pointer was.
    property Item songAnchor: null
    property point songPoint: Qt.point(0, 0)

    // The popover's place: right of the control (left of it where the window ends there),
    // level with its top, or at the pointer; always inside the window. Placed again when
    // its size changes, since its content is made as it opens.
    function placeSong() {
        const popup = songInfo
        const overlay = popup.parent
        if (!overlay)
            return
        let p = host.songPoint
        if (host.songAnchor) {
            const anchor = host.songAnchor
            const at = anchor.mapToItem(overlay, anchor.width, 0)
            p = Qt.point(at.x + 8, at.y)
            if (p.x + popup.width > overlay.width - 8)
                p.x = anchor.mapToItem(overlay, 0, 0).x - popup.width - 8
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
            host.songAnchor = anchor
            host.songPoint = anchor ? Qt.point(0, 0) : InfoViews.pointerIn(songInfo.parent)
            songInfo.open()
            host.placeSong()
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
        // It grows as the song loads: keep it beside its control, inside the window.
        onWidthChanged: if (visible) host.placeSong()
        onHeightChanged: if (visible) host.placeSong()
    }
    AlbumInfoSheet {
        id: albumInfo
        appModel: host.appModel
        onDismissed: shown = false
    }
}
