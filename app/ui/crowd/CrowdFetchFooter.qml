import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The footer bar: the fetch status (the count fetched so far while idle), Close and the
// Play button, under a thin progress line along its top edge.
Item {
    id: footer
    required property CrowdFetchResults view
    signal closeClicked()

    objectName: "footer"
    implicitHeight: Math.max(64, row.implicitHeight + 24)

    // While the pointer rests over the footer, Play keeps its width: its title counts the
    // songs, which a fetch under way or a new selection changes, and Close beside it would
    // move from under the pointer.
    HoverHandler { id: footerPointer }
    BarPin { id: pin; pointer: footerPointer }
    property real playWidth
    Binding on playWidth {
        when: !pin.holding
        value: playButton.implicitWidth
        restoreMode: Binding.RestoreNone
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(30 / 255, 31 / 255, 34 / 255, 0.92)
    }

    // The progress line: a track, and while a fetch is busy or finished the bar.
    Item {
        id: progressLine
        objectName: "progressLine"
        width: parent.width
        height: footer.view.progressShown ? 2 : 1
        Rectangle {
            anchors.fill: parent
            color: Theme.alpha("white", 0.06)
        }
        Rectangle {
            id: bar
            objectName: "progressBar"
            visible: footer.view.progressShown
            height: parent.height
            width: parent.width * footer.view.progress
            gradient: AccentGradient {}
            Behavior on width { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        }
        Glow {
            anchors.fill: bar
            source: bar
            visible: bar.visible && GraphicsInfo.api !== GraphicsInfo.Software
            radius: 4
            samples: 9
            color: Theme.alpha(Theme.orange, 0.6)
        }
    }

    Item {
        id: row
        x: 24
        width: parent.width - 48
        height: parent.height
        implicitHeight: Math.max(status.implicitHeight, buttons.implicitHeight)

        Row {
            id: status
            objectName: "fetchStatus"
            spacing: 10
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, row.width - buttons.width - 18)

            StatChip {
                objectName: "fetchedChip"
                visible: footer.view.fetchState === "idle"
                text: footer.view.fetchedText
                color: Theme.orange
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                visible: footer.view.fetchState === "idle"
                text: "Fetching continues if you close this window (Ctrl+W)"
                color: Theme.textTertiary
                font.pixelSize: 11
                anchors.verticalCenter: parent.verticalCenter
            }
            StatusCapsule {
                objectName: "fetchCapsule"
                visible: footer.view.fetchState !== "idle"
                status: footer.view.status
                anchors.verticalCenter: parent.verticalCenter
                HoverHandler { id: capsuleHover }
                HoverHelp { text: footer.view.statusHelp; hovered: capsuleHover.hovered }
            }
        }

        Row {
            id: buttons
            spacing: 10
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            GlassButton {
                objectName: "closeButton"
                dismissive: true
                text: "Close"
                help: "Close (Esc); fetching carries on"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: footer.closeClicked()
            }
            AccentActionButton {
                id: playButton
                objectName: "playButton"
                width: footer.playWidth
                // Its title cut to the width it holds, when that grew meanwhile (set, not
                // bound: the button's size is worked out as the width is read).
                onWidthChanged: clip = width < implicitWidth
                onImplicitWidthChanged: clip = width < implicitWidth
                text: footer.view.playTitle
                symbol: "play.fill"
                enabled: footer.view.canPlay
                help: "Becomes Up Next in this order, after the current song. Rate, tag and adopt as they play (Ctrl+\u21A9)."
                anchors.verticalCenter: parent.verticalCenter
                onClicked: footer.view.play()
            }
        }
    }
}
