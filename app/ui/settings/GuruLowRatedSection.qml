import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// Guru's low-rated artists: the rule's switch and, while it is on, the artists it catches
// now, each ticked while it stays left out. The list is worked out when the section shows.
SettingsSection {
    id: section
    required property QtObject appModel
    title: "Guru: low-rated artists"
    footer: "Artists with two or more songs you rated, averaging 2\u2605 or lower. Ticked ones are left out of Guru; untick to let one back in. Changes apply to the next Guru search."

    GuruLowRatedSettings { id: guru; appModel: section.appModel }
    onVisibleChanged: if (visible) guru.appeared()
    Component.onCompleted: if (visible) guru.appeared()

    SettingsSwitch {
        objectName: "guruSkipLowRatedArtists"
        text: "Leave out artists I rate low"
        checked: guru.skip
        onToggled: (on) => guru.skip = on
    }
    Item {
        objectName: "lowRatedNone"
        visible: guru.skip && guru.artists.length === 0
        width: parent.width
        implicitHeight: visible ? none.implicitHeight + 22 : 0
        Text {
            id: none
            anchors.verticalCenter: parent.verticalCenter
            text: "None right now."
            color: Theme.textTertiary
            font.pixelSize: 13
        }
    }
    Item {
        visible: guru.skip && guru.artists.length > 0
        width: parent.width
        implicitHeight: visible ? Math.min(list.contentHeight, 220) + 22 : 0
        ListView {
            id: list
            objectName: "lowRatedList"
            cacheBuffer: 0 // rows made as they come into view
            y: 11
            width: parent.width
            height: Math.min(contentHeight, 220)
            clip: true
            spacing: 6
            topMargin: 4
            bottomMargin: 4
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThemedScrollBar { policy: list.contentHeight > 220 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            model: guru.artists
            delegate: Item {
                required property var modelData
                width: list.width - 12
                height: 20
                ThemedCheckBox {
                    objectName: "artist:" + parent.modelData.key
                    anchors.verticalCenter: parent.verticalCenter
                    checked: parent.modelData.ticked
                    textColor: Theme.text
                    textSize: 13
                    text: parent.modelData.name
                    onToggled: guru.setTicked(parent.modelData.key, checked)
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.modelData.detail
                    color: Theme.textTertiary
                    font.pixelSize: 12
                }
            }
        }
    }
}
