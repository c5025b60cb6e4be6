import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// Previous, Play/Pause and Next, the scrubber between the elapsed time and the length,
// and the volume button, in a filled capsule (or a glass one without fill or outline).
Item {
    id: bar
    required property QtObject appModel
    property bool glass: false
    readonly property alias timeline: timeline

    objectName: "transportBar"
    implicitHeight: 40
    implicitWidth: 260

    TransportTimeline { id: timeline; appModel: bar.appModel }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: bar.glass ? Theme.alpha("white", 0.06) : Theme.panel
        border.width: bar.glass ? 0 : 1
        border.color: Theme.panelBorder
    }

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 10
        spacing: 4

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            TransportButton {
                objectName: "previous"
                symbol: "backward.fill"
                label: "Previous"
                onClicked: bar.appModel.goToPrevious()
            }
            TransportButton {
                objectName: "playPause"
                symbol: bar.appModel.isPlaying ? "pause.fill" : "play.fill"
                label: bar.appModel.isPlaying ? "Pause" : "Play"
                round: true
                onClicked: bar.appModel.togglePlayPause()
            }
            TransportButton {
                objectName: "next"
                symbol: "forward.fill"
                label: "Next"
                onClicked: bar.appModel.skipNow()
            }
        }

        Item {
            id: times
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - x - volume.width - row.spacing
            height: 16

            // Fixed-width digits: the times hold still as they count.
            TabularText {
                id: elapsed
                objectName: "elapsed"
                width: Math.max(28, implicitWidth)
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: timeline.elapsedText
                color: Theme.textSecondary
                font.pixelSize: 11
            }
            Item {
                id: scrubber
                objectName: "scrubber"
                anchors.left: elapsed.right
                anchors.leftMargin: 10
                anchors.right: length.left
                anchors.rightMargin: 10
                height: 16
                anchors.verticalCenter: parent.verticalCenter

                readonly property real thickness: timeline.scrubbing ? 6 : 4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: scrubber.thickness
                    radius: height / 2
                    color: Qt.rgba(58 / 255, 59 / 255, 64 / 255, 1)
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: timeline.fraction * parent.width
                    height: scrubber.thickness
                    radius: height / 2
                    color: Theme.text
                }
                Rectangle {
                    visible: timeline.scrubbing
                    anchors.verticalCenter: parent.verticalCenter
                    x: timeline.fraction * parent.width - 6
                    width: 12
                    height: 12
                    radius: 6
                    color: Theme.text
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    preventStealing: true
                    onPressed: (mouse) => timeline.drag(mouse.x, width)
                    onPositionChanged: (mouse) => { if (pressed) timeline.drag(mouse.x, width) }
                    onReleased: timeline.release()
                    onCanceled: timeline.release()
                    HoverHelp { text: "Click or drag to jump within the song"; hovered: parent.containsMouse }
                }
            }
            TabularText {
                id: length
                objectName: "length"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(28, implicitWidth)
                horizontalAlignment: Text.AlignLeft
                text: timeline.lengthText
                color: Theme.textSecondary
                font.pixelSize: 11
            }
        }

        VolumeButton {
            id: volume
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
