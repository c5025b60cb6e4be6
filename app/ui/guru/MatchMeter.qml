import QtQuick
import Tavorin.Ui

// How strong a pick is: a thin bar filled with the Guru gradient and the percentage.
Item {
    id: meter
    property real value: 0
    property string text: ""
    property string detail: ""
    // The least width that shows the whole percentage beside a short bar.
    readonly property real leastWidth: Math.ceil(percent.implicitWidth) + 6 + 24

    implicitHeight: percent.implicitHeight
    HoverHandler { id: hover }
    HoverHelp {
        text: meter.detail !== "" ? meter.detail : "How strong a pick this is among the songs found for this seed"
        hovered: hover.hovered
    }
    Item {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - percent.width - 6
        height: 4
        Rectangle { anchors.fill: parent; radius: 2; color: Theme.alpha("white", 0.08) }
        Rectangle {
            width: Math.max(0, Math.min(1, meter.value)) * parent.width
            height: parent.height
            radius: 2
            gradient: GuruGradient {}
        }
    }
    Text {
        id: percent
        objectName: "percent"
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: meter.text
        color: Theme.textSecondary
        font.pixelSize: 10
        font.bold: true
    }
}
