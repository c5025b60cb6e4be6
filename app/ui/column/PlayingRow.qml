import QtQuick
import Tavorin.Ui

// The first row of Up Next: the song that plays, with its playing sign. A click shows it
// in the this-song panel again; its right-click is the list's (it opens the row's menu).
Item {
    id: row
    required property UpNextView view
    property var song: view.playing

    objectName: "playingRow"
    implicitHeight: content.implicitHeight + 12 + 2
    implicitWidth: content.implicitWidth + 16

    RowBackground {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        highlight: row.song.highlight || "playing"
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    Row {
        id: content
        x: 8
        y: 7
        width: row.width - 16
        spacing: 10

        Item {
            width: 42
            height: 42
            RowCoverView {
                anchors.fill: parent
                source: row.song.cover || ""
                placeholder: row.song.placeholder || ""
            }
            // The playing sign: a dark layer with three bars.
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.35)
                Accessible.ignored: true
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 11
                    spacing: 3
                    Repeater {
                        model: [12, 18, 9]
                        Rectangle {
                            required property int modelData
                            anchors.bottom: parent.bottom
                            width: 3
                            height: modelData
                            radius: 1.5
                            color: "white"
                        }
                    }
                }
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 52
            spacing: 1
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.song.title || ""
                color: Theme.text
                font.pixelSize: 13
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.song.subtitle || ""
                color: Theme.alpha(Theme.text, 0.7)
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
    }

    HoverHandler { id: hover }
    HoverHelp { text: row.song.help || ""; hovered: hover.hovered }
    TapHandler {
        onTapped: row.view.select("")
    }
}
