import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The computer's output volume: a speaker symbol that opens a popover with mute, a slider
// and the level.
AbstractButton {
    id: button
    readonly property alias control: volume

    objectName: "volumeButton"
    implicitWidth: 26
    implicitHeight: 30
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: "Volume"
    HoverHelp { text: "Sound volume"; hovered: button.hovered && !popover.visible }

    VolumeControl { id: volume; following: true }

    background: null
    contentItem: Item {
        SpeakerSymbol {
            objectName: "volumeSymbol"
            anchors.centerIn: parent
            name: volume.icon
            size: 14
            color: Theme.textSecondary
        }
    }
    onClicked: popover.visible ? popover.close() : popover.open()

    ThemedPopover {
        id: popover
        objectName: "volumePopover"
        y: button.height + 6
        x: (button.width - width) / 2
        padding: 12
        contentItem: Row {
            spacing: 10
            AbstractButton {
                objectName: "muteButton"
                width: 18
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                hoverEnabled: true
                HoverHelp { text: volume.muted ? "Unmute" : "Mute"; hovered: parent.hovered }
                background: null
                contentItem: Item {
                    SpeakerSymbol {
                        anchors.centerIn: parent
                        name: volume.muted ? "speaker.slash.fill" : "speaker.fill"
                        size: 13
                        color: Theme.text
                    }
                }
                onClicked: volume.toggleMute()
            }
            Slider {
                id: slider
                objectName: "volumeSlider"
                width: 180
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: 100
                value: volume.level
                onMoved: volume.level = value
                background: Rectangle {
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: slider.availableWidth
                    height: 4
                    radius: 2
                    color: Qt.rgba(58 / 255, 59 / 255, 64 / 255, 1)
                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: Theme.blue
                    }
                }
                handle: Rectangle {
                    x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: 16
                    height: 16
                    radius: 8
                    color: Theme.text
                }
            }
            Text {
                textFormat: Text.PlainText
                width: 26
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: volume.levelText
                color: Theme.textSecondary
                font.pixelSize: 12
            }
        }
    }
}
