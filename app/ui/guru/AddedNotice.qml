import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// After a save made Music add songs to the library: the notice that says so, and the
// confirmation of their removal. The removal takes exactly the songs the notice named.
Item {
    id: notice
    required property GuruDiscoverView view

    component Box: Popup {
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 22
        closePolicy: Popup.CloseOnEscape
        Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }
        background: Rectangle { radius: 14; color: Theme.panel; border.color: Theme.panelBorder }
    }

    Box {
        objectName: "addedNotice"
        visible: notice.view.showingNotice
        onClosed: if (notice.view.showingNotice) notice.view.keepAdded()
        contentItem: Column {
            width: 420
            spacing: 12
            Text { textFormat: Text.PlainText; width: parent.width; text: notice.view.noticeTitle; color: Theme.text; font.pixelSize: 16; font.bold: true; wrapMode: Text.Wrap }
            Text {
                width: parent.width
                text: "Music's setting Add & Delete Playlist Songs (Music › Settings › Advanced) is on, so songs in a new playlist are also added to your library."
                color: Theme.textSecondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                GlassButton { objectName: "keepThem"; text: "Keep Them"; onClicked: notice.view.keepAdded() }
                GlassButton { objectName: "removeThem"; text: "Remove Them\u2026"; onClicked: notice.view.askRemoveAdded() }
                GlassButton { objectName: "openMusicNotice"; text: "Open Music"; onClicked: notice.view.openMusicFromNotice() }
            }
        }
    }
    Box {
        objectName: "confirmRemove"
        visible: notice.view.confirmRemove
        onClosed: if (notice.view.confirmRemove) notice.view.cancelRemove()
        contentItem: Column {
            width: 420
            spacing: 12
            Text { textFormat: Text.PlainText; width: parent.width; text: notice.view.confirmTitle; color: Theme.text; font.pixelSize: 16; font.bold: true; wrapMode: Text.Wrap }
            Text {
                width: parent.width
                text: "Only the songs Guru Discover just added. With Add & Delete Playlist Songs on, this also takes them out of the playlist."
                color: Theme.textSecondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                GlassButton { objectName: "removeFromLibrary"; text: "Remove from Library"; textColor: Theme.red; onClicked: notice.view.removeAdded() }
                GlassButton { objectName: "cancelRemove"; text: "Cancel"; onClicked: notice.view.cancelRemove() }
            }
        }
    }
}
