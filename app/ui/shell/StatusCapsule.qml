import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One status of the app as a floating pill: its symbol, a bold title, an optional second
// line with the detail and the seconds of work, Keep and Remove… for songs just added, and
// a dismiss button where the host allows one. A title or detail cut to fit is whole in the
// tooltip of the texts.
Item {
    id: capsule
    property var status: ({})
    property bool canDismiss: false
    // The widest it grows; a host with less room lowers it and the texts are cut to fit.
    property real maximumWidth: 640
    // The lines the title may take before it is cut; a host short of width lets a long
    // title wrap rather than lose its end.
    property int titleLines: 1
    // A click on the capsule clears it as its dismiss button does (never work in progress):
    // for a host whose status goes with a click, as the mini player's pill does.
    property bool dismissesOnClick: false
    // The width it takes with room to spare.
    readonly property real naturalWidth: 24 + 28 + 12 + Math.max(titleMeasure.implicitWidth, detailMeasure.implicitWidth
                                         + (elapsedText.visible ? elapsedText.implicitWidth + 6 : 0))
                                         + (actions.visible ? actions.implicitWidth + 12 : 0)
                                         + (dismissButton.visible ? 34 : 0)
    signal keep()
    signal remove()
    signal dismiss()

    readonly property string kind: status.kind ?? "info"
    readonly property color colour: CapsuleLooks.kindColour(kind)
    // The whole title and detail, for the tooltip once either is cut.
    readonly property string wholeText: {
        const title = status.title ?? ""
        const detail = status.detail ?? ""
        return detail === "" ? title : title + "\n" + detail
    }
    readonly property bool textsCut: titleText.truncated || (detailText.visible && detailText.truncated)

    objectName: "statusCapsule"
    implicitWidth: Math.min(maximumWidth, row.implicitWidth + 24)
    implicitHeight: row.implicitHeight + 18

    Rectangle {
        id: glow
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: -6
        radius: height / 2
        color: Theme.alpha(capsule.colour, 0.12)
    }
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        radius: height / 2
        color: Theme.alpha("black", 0.3)
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(35 / 255, 36 / 255, 40 / 255, 0.96)
        border.width: 1
        border.color: Theme.alpha(capsule.colour, 0.45)
    }

    // The whole pill takes the mouse, every button of it: a click on it never reaches the
    // control that lies hidden under it.
    MouseArea {
        objectName: "capsuleBody"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: (mouse) => {
            if (mouse.button === Qt.LeftButton && capsule.dismissesOnClick && dismissButton.visible)
                capsule.dismiss()
        }
    }

    HoverHelp {
        target: texts
        text: capsule.textsCut ? capsule.wholeText : ""
        hovered: textsHover.hovered
    }

    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        StatusIcon { kind: capsule.kind; anchors.verticalCenter: parent.verticalCenter }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            readonly property real room: Math.max(0, capsule.maximumWidth - 24 - 28 - 12
                                                  - (actions.visible ? actions.width + 12 : 0)
                                                  - (dismissButton.visible ? 34 : 0))
            HoverHandler { id: textsHover }
            Text {
                id: titleText
                objectName: "statusTitle"
                width: Math.min(titleMeasure.implicitWidth, texts.room)
                text: capsule.status.title ?? ""
                textFormat: Text.PlainText // errors carry outside words: never markup
                color: Theme.text
                font.pixelSize: 13
                font.bold: true
                wrapMode: capsule.titleLines > 1 ? Text.Wrap : Text.NoWrap
                elide: Text.ElideRight
                maximumLineCount: Math.max(1, capsule.titleLines)
            }
            // The title's width on one line (see the detail's below).
            Text {
                id: titleMeasure
                visible: false
                text: titleText.text
                textFormat: Text.PlainText
                font: titleText.font
            }
            Row {
                id: second
                visible: CapsuleLooks.hasSecondLine(capsule.status)
                spacing: 6
                // Counted again on every tick (the tick is read so that it is a dependency),
                // always from the status shown.
                property int tick: 0
                readonly property string elapsed: second.tick >= 0 ? CapsuleLooks.elapsedText(capsule.status) : ""
                Timer {
                    interval: 1000
                    repeat: true
                    running: second.visible && CapsuleLooks.isBusy(capsule.kind)
                    onTriggered: ++second.tick
                }
                Text {
                    id: detailText
                    objectName: "statusDetail"
                    visible: text !== ""
                    width: Math.max(0, Math.min(detailMeasure.implicitWidth,
                                                texts.room - (elapsedText.visible ? elapsedText.width + 6 : 0)))
                    text: capsule.status.detail ?? ""
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                // The detail's width on one line, from a copy that is never wrapped: a wrapped
                // text's own implicit width can follow the width it is given, and a width
                // bound to it then depends on itself.
                Text {
                    id: detailMeasure
                    visible: false
                    text: detailText.text
                    textFormat: Text.PlainText
                    font: detailText.font
                }
                TabularText {
                    id: elapsedText
                    objectName: "statusElapsed"
                    visible: text !== ""
                    text: second.elapsed
                    color: Theme.textTertiary
                    font.pixelSize: 12
                }
            }
        }

        Row {
            id: actions
            visible: CapsuleLooks.showsKeepAndRemove(capsule.status)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            CapsuleAction { objectName: "keep"; text: "Keep"; onClicked: capsule.keep() }
            CapsuleAction { objectName: "remove"; text: "Remove\u2026"; prominent: true; onClicked: capsule.remove() }
        }

        AbstractButton {
            id: dismissButton
            objectName: "dismiss"
            visible: CapsuleLooks.showsDismiss(capsule.status, capsule.canDismiss)
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            hoverEnabled: true
            HoverHelp { text: "Dismiss"; hovered: dismissButton.hovered }
            background: Rectangle { radius: 11; color: Theme.alpha("white", dismissButton.hovered ? 0.14 : 0.08) }
            contentItem: SymbolIcon { name: "xmark"; size: 10; font.bold: true; color: Theme.textSecondary }
            onClicked: capsule.dismiss()
        }
    }
}
