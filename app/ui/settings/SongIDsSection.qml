import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavorin.Ui

// The Song IDs section: the library's catalogue links counted by kind, and the finder's
// run controls, which follow the finder live.
SettingsSection {
    id: section
    required property QtObject appModel
    title: "Song IDs (Apple Music)"
    footer: "Links each song to Apple Music: the ID Discover uses and the ISRC, the recording's industry code. Apple matches most songs itself; the rest are searched by artist, title, album and length. Kept in Tavorin only, never written to Music."

    SongIDSettings { id: ids; appModel: section.appModel }

    Repeater {
        model: ids.rows
        delegate: SettingsRow {
            required property var modelData
            objectName: "songIDs:" + modelData.label
            label: modelData.label
            valueText: modelData.value
        }
    }
    Item {
        objectName: "songIDsRun"
        width: parent.width
        implicitHeight: Math.max(runRow.implicitHeight, 30) + 22
        RowLayout {
            id: runRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            SettingsButton {
                objectName: "findSongIDs"
                visible: !ids.running
                text: "Find Song IDs"
                help: "Apple's matches, then a search for the rest (about 0.6 s per song; pause any time, it carries on where it stopped)"
                onClicked: ids.find()
            }
            ThemedBusyIndicator {
                visible: ids.running
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            Text {
                textFormat: Text.PlainText
                objectName: "songIDsStatus"
                Layout.fillWidth: true
                text: ids.running ? ids.phaseText : (ids.failure.length > 0 ? ids.failure : ids.lastRun)
                color: !ids.running && ids.failure.length > 0 ? Theme.red : Theme.textSecondary
                font.pixelSize: 12
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            SettingsButton {
                objectName: "pauseSongIDs"
                visible: ids.running
                text: "Pause"
                onClicked: ids.pause()
            }
        }
    }
    SettingsSwitch {
        objectName: "songIDsAtLaunch"
        text: "Update Apple's matches at launch (about a minute)"
        checked: ids.atLaunch
        onToggled: (on) => ids.atLaunch = on
    }
}
