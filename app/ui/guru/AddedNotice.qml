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
        // 420 wide inside the padding, and never wider than the window leaves inside the
        // margins; the texts wrap between words.
        margins: 16
        contentWidth: Math.max(0, Math.min(420, parent ? parent.width - 2 * margins - leftPadding - rightPadding : 420))
        closePolicy: Popup.CloseOnEscape
        Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }
        background: Rectangle { radius: 14; color: Theme.panel; border.color: Theme.panelBorder }
    }

    Box {
        id: noticeBox
        objectName: "addedNotice"
        visible: notice.view.showingNotice
        onClosed: if (notice.view.showingNotice) notice.view.keepAdded()
        contentItem: Column {
            spacing: 12
            Text { textFormat: Text.PlainText; width: noticeBox.availableWidth; text: notice.view.noticeTitle; color: Theme.text; font.pixelSize: 16; font.bold: true; wrapMode: Text.WordWrap }
            Text {
                width: noticeBox.availableWidth
                text: "Music's setting Add & Delete Playlist Songs (Music › Settings › Advanced) is on, so songs in a new playlist are also added to your library."
                color: Theme.textSecondary
                font.pixelSize: 13
                wrapMode: Text.WordWrap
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
        id: removeBox
        objectName: "confirmRemove"
        visible: notice.view.confirmRemove
        onClosed: if (notice.view.confirmRemove) notice.view.cancelRemove()
        contentItem: Column {
            spacing: 12
            Text { textFormat: Text.PlainText; width: removeBox.availableWidth; text: notice.view.confirmTitle; color: Theme.text; font.pixelSize: 16; font.bold: true; wrapMode: Text.WordWrap }
            Text {
                width: removeBox.availableWidth
                text: "Only the songs Guru Discover just added. With Add & Delete Playlist Songs on, this also takes them out of the playlist."
                color: Theme.textSecondary
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                GlassButton { objectName: "removeFromLibrary"; text: "Remove from Library"; textColor: Theme.red; onClicked: notice.view.removeAdded() }
                GlassButton { objectName: "cancelRemove"; text: "Cancel"; dismissive: true; onClicked: notice.view.cancelRemove() }
            }
        }
    }
}
