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
    property bool stacked
    Binding on stacked {
        when: !pin.holding
        value: statusArea.needed > row.width - footer.naturalWidth(decisionBar) - footer.naturalWidth(handOffs)
                                   - closeButton.implicitWidth - 8 - 18
        restoreMode: Binding.RestoreNone
    }

    // While the pointer rests over the footer, its buttons keep their widths and the footer
    // its arrangement: their titles count the songs and turn Select All into Select None,
    // so a click would move the buttons beside the one clicked from under the pointer.
    HoverHandler { id: footerPointer }
    BarPin { id: pin; pointer: footerPointer }

    // The width a row of buttons takes at their own widths, whatever widths they hold now.
    function naturalWidth(buttonRow) {
        let width = 0
        let shown = 0
        for (let i = 0; i < buttonRow.children.length; ++i) {
            const button = buttonRow.children[i]
            if (button.visible) {
                width += button.implicitWidth
                ++shown
            }
        }
        return shown > 0 ? width + (shown - 1) * buttonRow.spacing : 0
    }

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
        implicitHeight: footer.stacked ? Math.max(statusArea.implicitHeight, closeButton.implicitHeight) + 10 + buttons.implicitHeight
                                       : Math.max(statusArea.implicitHeight, buttons.implicitHeight)

        Item {
            id: statusArea
            objectName: "footerStatus"
            // The width the whole status text takes.
            readonly property real needed: capsule.visible ? capsule.needed : hint.visible ? hint.implicitWidth : 0
            y: footer.stacked ? 12 + Math.max(0, closeButton.height - height) / 2 : (row.height - height) / 2
            width: Math.max(0, closeButton.x - 18)
            implicitHeight: Math.max(capsule.implicitHeight, hint.implicitHeight)
            height: implicitHeight
            // The run, save or playlist status, cut to the room the buttons leave.
            StatusCapsule {
                id: capsule
                objectName: "footerCapsule"
                readonly property real needed: naturalWidth
                visible: footer.review.status.title !== undefined
                status: footer.review.status
                canDismiss: footer.review.status.dismissable === true
                maximumWidth: parent.width
                anchors.verticalCenter: parent.verticalCenter
                onDismiss: footer.review.dismissPlaylistStatus()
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
            dismissive: true
            text: "Close"
            help: "Close (Esc)"
            x: footer.stacked ? row.width - width : buttons.x - width - 8
            y: footer.stacked ? 12 + Math.max(0, statusArea.height - height) / 2 : (row.height - height) / 2
            onClicked: footer.closeClicked()
        }
        Row {
            id: buttons
            spacing: 8
            anchors.right: parent.right
            y: footer.stacked ? row.height - height - 12 : (row.height - height) / 2
            // The decision bar.
            Row {
                id: decisionBar
                visible: footer.review.show !== "nothing"
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                HeldButton {
                    barPin: pin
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
                HeldButton {
                    barPin: pin
                    objectName: "acceptSelected"
                    text: footer.review.acceptSelectedTitle
                    enabled: footer.review.acceptSelectedEnabled
                    help: "Adds every waiting vibe of the selected songs to their tags"
                    onClicked: footer.review.acceptSelected()
                }
                VibeActionButton {
                    id: acceptAllHigh
                    objectName: "acceptAllHigh"
                    width: footer.highWidth
                    // Its title cut to the width it holds, when that grew meanwhile (set, not
                    // bound: the button's size is worked out as the width is read).
                    onWidthChanged: clip = width < implicitWidth
                    onImplicitWidthChanged: clip = width < implicitWidth
                    text: footer.review.highTitle
                    symbol: "checkmark.circle.fill"
                    enabled: footer.review.highEnabled
                    help: "Adds only the ●● high-confidence vibes of every song in the list"
                    onClicked: footer.review.confirmingHigh = true
                }
            }
            // The hand-offs of the songs without a result.
            Row {
                id: handOffs
                visible: footer.review.show === "nothing"
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                HeldButton {
                    barPin: pin
                    objectName: "handOffSelect"
                    text: footer.review.selectTitle
                    enabled: footer.review.selectEnabled
                    onClicked: footer.review.toggleSelectAll()
                }
                HeldButton {
                    barPin: pin
                    objectName: "playNextHandOff"
                    text: footer.review.playNextTitle
                    enabled: footer.review.playNextEnabled
                    help: "Puts these songs at the top of Up Next, after the song that's playing"
                    onClicked: footer.review.playNextHandOff()
                }
                HeldButton {
                    barPin: pin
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

    property real highWidth
    Binding on highWidth {
        when: !pin.holding
        value: acceptAllHigh.implicitWidth
        restoreMode: Binding.RestoreNone
    }

    // A button whose title changes: it keeps its width while the footer holds, its title
    // cut to it when that grew meanwhile.
    component HeldButton: GlassButton {
        id: heldButton
        required property BarPin barPin
        property real heldWidth
        Binding on heldWidth {
            when: !heldButton.barPin.holding
            value: heldButton.implicitWidth
            restoreMode: Binding.RestoreNone
        }
        width: heldWidth
        onWidthChanged: clip = width < implicitWidth
        onImplicitWidthChanged: clip = width < implicitWidth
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
