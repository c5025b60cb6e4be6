import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The footer bar: the run, save or playlist status, Close, and the decision bar (or the
// hand-offs of the songs without a result), under the thin progress line.
Item {
    id: footer
    required property VibeReviewList review
    signal closeClicked()

    objectName: "footer"
    implicitHeight: Math.max(64, row.implicitHeight + 24)
    // The status and Close on their own line above the other buttons when the status does
    // not fit beside them all (many buttons, a narrow window, a long status).
    readonly property bool stacked: status.needed > row.width - buttons.width - closeButton.width - 8 - 18

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(30 / 255, 31 / 255, 34 / 255, 0.92)
    }

    Item {
        objectName: "progressLine"
        width: parent.width
        height: footer.review.progressActive ? 2 : 1
        Rectangle { anchors.fill: parent; color: Theme.alpha("white", 0.06) }
        Rectangle {
            id: bar
            objectName: "progressBar"
            height: parent.height
            width: parent.width * footer.review.progress
            gradient: VibeGradient {}
            Behavior on width { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        }
        Glow {
            anchors.fill: bar
            source: bar
            visible: bar.width > 0 && GraphicsInfo.api !== GraphicsInfo.Software
            radius: 4
            samples: 9
            color: Theme.alpha(Theme.purple, 0.6)
        }
    }

    Item {
        id: row
        x: 24
        width: parent.width - 48
        height: parent.height
        implicitHeight: footer.stacked ? Math.max(status.implicitHeight, closeButton.implicitHeight) + 10 + buttons.implicitHeight
                                       : Math.max(status.implicitHeight, buttons.implicitHeight)

        Item {
            id: status
            objectName: "footerStatus"
            // The width the whole status text takes.
            readonly property real needed: capsule.visible ? capsule.needed : hint.visible ? hint.implicitWidth : 0
            y: footer.stacked ? 12 + Math.max(0, closeButton.height - height) / 2 : (row.height - height) / 2
            width: Math.max(0, closeButton.x - 18)
            implicitHeight: Math.max(capsule.implicitHeight, hint.implicitHeight)
            height: implicitHeight
            clip: true
            // The run, save or playlist status: a mark in its kind's colour, the title and
            // the detail, each cut to the room the buttons leave.
            Row {
                id: capsule
                objectName: "footerCapsule"
                readonly property var info: footer.review.status
                readonly property color tone: CapsuleLooks.kindColour(info.kind ?? "info")
                readonly property real needed: 32 + Math.max(statusTitle.implicitWidth, statusDetail.visible ? statusDetail.implicitWidth : 0)
                                               + (dismiss.visible ? dismiss.width + 10 : 0)
                visible: info.title !== undefined
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 10
                Item {
                    width: 22
                    height: 22
                    anchors.verticalCenter: parent.verticalCenter
                    ThemedBusyIndicator {
                        anchors.fill: parent
                        visible: capsule.info.kind === "working"
                        running: visible
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: capsule.info.kind !== "working"
                        radius: 11
                        color: capsule.tone
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: capsule.info.kind === "success" ? "checkmark" : "exclamationmark.triangle"
                            size: 13
                            color: "black"
                        }
                    }
                }
                Column {
                    width: capsule.width - 32 - (dismiss.visible ? dismiss.width + 10 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        id: statusTitle
                        objectName: "statusTitle"
                        width: parent.width
                        text: capsule.info.title ?? ""
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.pixelSize: 13
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Text {
                        id: statusDetail
                        objectName: "statusDetail"
                        visible: text !== ""
                        width: parent.width
                        text: capsule.info.detail ?? ""
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
                PlainButton {
                    id: dismiss
                    objectName: "dismissStatus"
                    visible: capsule.info.dismissable === true
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Dismiss"
                    size: 12
                    onClicked: footer.review.dismissPlaylistStatus()
                }
            }
            Text {
                id: hint
                visible: footer.review.showsHandOffHint
                anchors.verticalCenter: parent.verticalCenter
                text: "With none selected, the buttons use the whole list"
                color: Theme.textTertiary
                font.pixelSize: 11
            }
        }

        GlassButton {
            id: closeButton
            objectName: "closeButton"
            text: "Close"
            help: "Close (Esc)"
            x: footer.stacked ? row.width - width : buttons.x - width - 8
            y: footer.stacked ? 12 + Math.max(0, status.height - height) / 2 : (row.height - height) / 2
            onClicked: footer.closeClicked()
        }
        Row {
            id: buttons
            spacing: 8
            anchors.right: parent.right
            y: footer.stacked ? row.height - height - 12 : (row.height - height) / 2
            // The decision bar.
            Row {
                visible: footer.review.show !== "nothing"
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                GlassButton {
                    objectName: "selectAll"
                    text: footer.review.selectTitle
                    enabled: footer.review.selectEnabled
                    onClicked: footer.review.toggleSelectAll()
                }
                GlassButton {
                    objectName: "skipSelected"
                    text: "Skip Selected"
                    enabled: footer.review.decideEnabled
                    help: "Decide later: takes these songs off the list without adding or rejecting anything"
                    onClicked: footer.review.skipSelected()
                }
                GlassButton {
                    objectName: "rejectSelected"
                    text: "Reject Selected"
                    enabled: footer.review.decideEnabled
                    help: "Never suggest these vibes again for these songs"
                    onClicked: footer.review.rejectSelected()
                }
                GlassButton {
                    objectName: "acceptSelected"
                    text: footer.review.acceptSelectedTitle
                    enabled: footer.review.acceptSelectedEnabled
                    help: "Adds every waiting vibe of the selected songs to their tags"
                    onClicked: footer.review.acceptSelected()
                }
                VibeActionButton {
                    objectName: "acceptAllHigh"
                    text: footer.review.highTitle
                    symbol: "checkmark.circle.fill"
                    enabled: footer.review.highEnabled
                    help: "Adds only the ●● high-confidence vibes of every song in the list"
                    onClicked: footer.review.confirmingHigh = true
                }
            }
            // The hand-offs of the songs without a result.
            Row {
                visible: footer.review.show === "nothing"
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                GlassButton {
                    objectName: "handOffSelect"
                    text: footer.review.selectTitle
                    enabled: footer.review.selectEnabled
                    onClicked: footer.review.toggleSelectAll()
                }
                GlassButton {
                    objectName: "playNextHandOff"
                    text: footer.review.playNextTitle
                    enabled: footer.review.playNextEnabled
                    help: "Puts these songs at the top of Up Next, after the song that's playing"
                    onClicked: footer.review.playNextHandOff()
                }
                GlassButton {
                    objectName: "reviewHandOff"
                    text: footer.review.reviewTitle
                    enabled: footer.review.handOffEnabled
                    help: "Plays these songs so you can tag them yourself as they play"
                    onClicked: footer.review.playReviewHandOff()
                }
                GlassButton {
                    objectName: "playlistHandOff"
                    text: "Make Playlist in Music…"
                    enabled: footer.review.handOffEnabled
                    onClicked: footer.review.confirmingPlaylist = true
                }
            }
        }
    }

    VibeConfirmation {
        objectName: "highConfirmation"
        shown: footer.review.confirmingHigh
        title: footer.review.highConfirmTitle
        message: "Each song's Comments get the tags, like clicking each pill. Medium-confidence vibes stay waiting. Ctrl+Z undoes one song at a time."
        confirmTitle: footer.review.highConfirmButton
        onConfirmed: footer.review.acceptAllHigh()
        onDismissed: footer.review.confirmingHigh = false
    }
    VibeConfirmation {
        objectName: "playlistConfirmation"
        shown: footer.review.confirmingPlaylist
        title: footer.review.playlistConfirmTitle
        message: "Tavorin puts the songs in a playlist in Music (replacing its contents if it exists). Nothing else changes."
        confirmTitle: "Make “Tavorin – No Vibe Result”"
        onConfirmed: footer.review.makeNoResultPlaylist()
        onDismissed: footer.review.confirmingPlaylist = false
    }
}
