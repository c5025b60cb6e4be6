import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// Shares a song: copy "title — artist" with its link, or send it by e-mail.
AbstractButton {
    id: button
    required property QtObject appModel
    property string songID

    objectName: "shareButton"
    enabled: !share.busy
    hoverEnabled: true
    Accessible.name: "Share"
    onClicked: choices.popup(button, 0, button.height + 4)
    // The choices share the song they were opened for: another song closes them.
    onSongIDChanged: choices.close()

    ShareSong {
        id: share
        appModel: button.appModel
        songID: button.songID
    }
    HoverHelp { text: "Share this song: copy it with its link, or send it by e-mail"; hovered: button.hovered }

    contentItem: SymbolIcon {
        name: "square.and.arrow.up"
        size: 16
        color: Qt.rgba(110 / 255, 110 / 255, 118 / 255, 1)
        opacity: share.busy ? 0.4 : 1
    }
    background: null

    ThemedMenu {
        id: choices
        ThemedMenuItem {
            objectName: "shareCopy"
            text: "Copy Song and Link"
            onTriggered: share.copy()
        }
        ThemedMenuItem {
            objectName: "shareMail"
            text: "Send by E-mail…"
            onTriggered: share.email()
        }
    }
}
