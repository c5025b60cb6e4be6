import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// Previous, play/pause and next, the position bar (a click seeks) and the time text.
Row {
    id: transport
    required property QtObject appModel
    spacing: 12

    TransportTimeline { id: timeline; appModel: transport.appModel }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        AbstractButton {
            objectName: "miniPrevious"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 18
            implicitHeight: 22
            Accessible.name: "Previous"
            onClicked: transport.appModel.goToPrevious()
            contentItem: SymbolIcon { name: "backward.fill"; size: 12; color: Theme.text }
            background: null
        }
        AbstractButton {
            objectName: "miniPlayPause"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 26
            implicitHeight: 26
            Accessible.name: transport.appModel.isPlaying ? "Pause" : "Play"
            onClicked: transport.appModel.togglePlayPause()
            background: Rectangle {
                radius: 13
                color: "white"
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.effect: DropShadow { verticalOffset: 2; radius: 4; samples: 9; color: Qt.rgba(0, 0, 0, 0.35) }
            }
            contentItem: SymbolIcon {
                name: transport.appModel.isPlaying ? "pause.fill" : "play.fill"
                size: 11
                font.bold: true
                color: "black"
            }
        }
        AbstractButton {
            objectName: "miniNext"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 18
            implicitHeight: 22
            Accessible.name: "Next"
            onClicked: transport.appModel.skipNow()
            contentItem: SymbolIcon { name: "forward.fill"; size: 12; color: Theme.text }
            background: null
        }
    }

    Item {
        id: bar
        objectName: "miniPositionBar"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(40, transport.width - x - time.implicitWidth - 8)
        height: 14
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 5
            radius: 2.5
            color: Theme.alpha("white", 0.14)
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width * Math.min(Math.max(timeline.fraction, 0), 1)
            height: 5
            radius: 2.5
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.alpha("white", 0.75) }
                GradientStop { position: 1; color: "white" }
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: (mouse) => { timeline.drag(mouse.x, bar.width); timeline.release() }
        }
    }
    // Fixed-width digits: the time keeps its width as it counts, and the bar its end.
    TabularText {
        id: time
        objectName: "miniTime"
        anchors.verticalCenter: parent.verticalCenter
        text: timeline.elapsedText + " / " + timeline.lengthText
        color: Theme.textSecondary
        font.pixelSize: 11
        font.weight: Font.Medium
    }
}
