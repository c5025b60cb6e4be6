import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavorin.Ui

// The bar along the bottom: what the window or the engine is doing, or the counts and
// the seed the list was found for; the Apple Music and Last.fm notices; and Close, Clear,
// Save as Playlist…, Play and Play & Close. Items give up width from the seed line first;
// the buttons never shrink.
Item {
    id: footer
    required property GuruDiscoverView view
    signal closeClicked()

    // 12 points above and below the tallest item: a status with its detail line is taller
    // than the buttons.
    implicitHeight: Math.max(62, (capsule.visible ? capsule.implicitHeight : 0) + 24)
    // Beside the buttons of a narrow window there is no room for a status: it floats just
    // above the bar instead, whole, with its dismiss button.
    readonly property bool statusShown: ["busy", "message", "working"].includes(view.footerMode)
    readonly property bool statusFloats: statusShown && leftArea.width < 240
    height: implicitHeight

    // While the pointer rests over the bar, Play and Play & Close keep their widths (their
    // titles count the list, which grows as the search finds songs, and the buttons before
    // them would move from under the pointer) and the Apple Music notice keeps its form, so
    // its Try button keeps its title and width.
    HoverHandler { id: barPointer }
    BarPin { id: pin; pointer: barPointer }
    property real playWidth
    Binding on playWidth {
        when: !pin.holding
        value: playButton.implicitWidth
        restoreMode: Binding.RestoreNone
    }
    property real playCloseWidth
    Binding on playCloseWidth {
        when: !pin.holding
        value: playCloseButton.implicitWidth
        restoreMode: Binding.RestoreNone
    }

    Rectangle { anchors.fill: parent; color: Qt.rgba(0.11, 0.11, 0.12, 0.92) }
    Rectangle { width: parent.width; height: 1; color: Theme.alpha("white", 0.06) }

    // The status and the notices, left of the buttons; they give way, the buttons never do.
    // It clips only beside the buttons: the full height of the bar is inside it, so a
    // capsule's shadow below it is never cut.
    Item {
        id: leftArea
        x: 24
        y: 0
        width: Math.max(0, buttons.x - 10 - x)
        height: parent.height
        clip: true
    RowLayout {
        id: leftRow
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 10

        // The room the notices may share: what the status area leaves with the seed line
        // at its least, and 8 before the buttons.
        readonly property real noticeRoom: {
            let used = 8
            if (footer.view.footerMode === "info")
                used += whyToggle.implicitWidth + 10 + (counts.shownWidth > 0 ? counts.shownWidth + 10 : 0) + 40 + 10
                        + (lastFm.visible ? lastFm.implicitWidth + 10 : 0)
                        + (endNotice.visible ? endNotice.implicitWidth + 10 : 0)
                        + (startOver.visible ? startOver.implicitWidth + 10 : 0)
            else if (capsule.visible)
                used += capsule.implicitWidth + 10
            return leftArea.width - used
        }

        StatusCapsule {
            id: capsule
            objectName: footer.statusFloats ? "" : "footerCapsule"
            visible: footer.statusShown && !footer.statusFloats
            status: footer.view.footerStatus
            canDismiss: footer.view.footerMode === "message"
            onDismiss: footer.view.dismissMessage()
            // Never over the buttons: in a narrow window its texts shorten, its dismiss
            // button stays.
            maximumWidth: Math.min(640, leftArea.width)
            Layout.maximumWidth: leftArea.width
            Layout.minimumWidth: 0
            Layout.preferredHeight: implicitHeight
        }

        // The info row.
        AbstractButton {
            id: whyToggle
            objectName: "whyToggle"
            visible: footer.view.footerMode === "info"
            implicitWidth: 32
            implicitHeight: 32
            hoverEnabled: true
            HoverHelp {
                text: footer.view.showingBreakdown ? "Hide why these songs"
                                                   : "Why these songs: what was found, left out and why, and which control brings them back"
                hovered: whyToggle.hovered
            }
            background: Rectangle {
                radius: 16
                color: footer.view.showingBreakdown ? Theme.alpha(Theme.purple, 0.18) : Theme.alpha("white", 0.06)
            }
            contentItem: SymbolIcon {
                name: footer.view.showingBreakdown ? "info.circle.fill" : "info.circle"
                size: 18
                color: footer.view.showingBreakdown ? Theme.purple : Theme.textSecondary
            }
            onClicked: footer.view.showingBreakdown = !footer.view.showingBreakdown
        }
        Item {
            id: counts
            objectName: "counts"
            visible: footer.view.footerMode === "info"
            // The first of the three chips, two chips or none that fits beside the items
            // that are never shortened; the seed line takes what is left.
            readonly property real room: leftArea.width - whyToggle.width - 10
                                         - (lastFm.visible ? lastFm.implicitWidth + 10 : 0)
                                         - (endNotice.visible ? endNotice.implicitWidth + 10 : 0)
                                         - (startOver.visible ? startOver.implicitWidth + 10 : 0)
                                         - 10 - 40 // the seed line keeps at least "Based on…"
            readonly property bool full: room >= fullCounts.implicitWidth
            readonly property bool short_: !full && room >= shortCounts.implicitWidth
            readonly property real shownWidth: full ? fullCounts.implicitWidth : short_ ? shortCounts.implicitWidth : 0
            Layout.preferredWidth: shownWidth
            Layout.minimumWidth: shownWidth
            Layout.maximumWidth: shownWidth
            Layout.fillHeight: true
            Row {
                id: fullCounts
                visible: counts.full
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                StatChip { text: footer.view.found + " found"; color: Theme.purple; large: true }
                StatChip { text: footer.view.fit + " fit"; color: Theme.textSecondary; large: true }
                StatChip { text: footer.view.shown + " shown"; color: Theme.textSecondary; large: true }
            }
            Row {
                id: shortCounts
                visible: counts.short_
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                StatChip { text: footer.view.found + " found"; color: Theme.purple; large: true }
                StatChip { text: footer.view.shown + " shown"; color: Theme.textSecondary; large: true }
            }
            TapHandler { onTapped: footer.view.showingBreakdown = !footer.view.showingBreakdown }
        }
        Text {
            objectName: "basedOn"
            visible: footer.view.footerMode === "info"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            textFormat: Text.StyledText
            text: "<font color='" + Theme.textTertiary + "'>Based on </font>" + Format.escaped(footer.view.poolSeedsDescription)
            color: footer.view.basedOnStale ? Theme.orange : Theme.textSecondary
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideMiddle
            maximumLineCount: 1
            HoverHandler { id: basedHover }
            HoverHelp { text: footer.view.basedOnHelp; hovered: basedHover.hovered }
        }
        LastFMLink {
            id: lastFm
            visible: footer.view.footerMode === "info" && footer.view.showsLastFmLink
            Layout.minimumWidth: implicitWidth
            text: "Last.fm"
            size: 12
        }
        Text {
            id: endNotice
            textFormat: Text.PlainText
            objectName: "endNotice"
            visible: footer.view.footerMode === "info" && footer.view.endNotice !== ""
            Layout.minimumWidth: implicitWidth
            text: footer.view.endNotice
            color: Theme.textSecondary
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        AbstractButton {
            id: startOver
            objectName: "startOver"
            visible: footer.view.footerMode === "info" && footer.view.showsStartOver
            Layout.minimumWidth: implicitWidth
            hoverEnabled: true
            HoverHelp { text: "Search again from the top: songs you removed or have seen can come back"; hovered: startOver.hovered }
            contentItem: Text { text: "Start Over"; color: Theme.blue; font.pixelSize: 12; font.weight: Font.DemiBold }
            background: null
            onClicked: footer.view.startOver()
        }

        // The notices: each shows the first of its forms (long, short, none) that fits the
        // room the status area leaves, the seed line kept at its least ("Based on…"), so
        // the seed line gives up width first. The Apple Music notice chooses first.
        Item {
            id: appleNotice
            objectName: "appleNotice"
            readonly property bool wanted: footer.view.showsAppleNotice
            readonly property real longWidth: 22 + appleLong.width + (footer.view.showsTryAppleMusic ? 8 + tryLong.implicitWidth : 0)
            readonly property real shortWidth: 22 + appleShort.width + (footer.view.showsTryAppleMusic ? 8 + tryShort.implicitWidth : 0)
            // 2: long, 1: short, 0: none.
            readonly property int fits: !wanted ? 0 : leftRow.noticeRoom >= longWidth ? 2 : leftRow.noticeRoom >= shortWidth ? 1 : 0
            property int form
            Binding on form {
                when: !pin.holding
                value: appleNotice.fits
                restoreMode: Binding.RestoreNone
            }
            readonly property bool full: form === 2
            readonly property real shownWidth: form === 2 ? longWidth : form === 1 ? shortWidth : 0
            visible: form > 0
            // Gone while the bar held it: its room kept, unseen.
            opacity: wanted ? 1 : 0
            enabled: wanted
            Layout.preferredWidth: shownWidth
            Layout.minimumWidth: shownWidth
            Layout.maximumWidth: shownWidth
            Layout.fillHeight: true
            TextMetrics { id: appleLong; text: "New songs need Apple Music · My library plays yours"; font.pixelSize: 13; font.weight: Font.DemiBold }
            TextMetrics { id: appleShort; text: "Needs Apple Music"; font.pixelSize: 13; font.weight: Font.DemiBold }
            GlassButton { id: tryLong; visible: false; text: "Try Apple Music" }
            GlassButton { id: tryShort; visible: false; text: "Try It" }
            Row {
                id: appleRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Row {
                    spacing: 5
                    anchors.verticalCenter: parent.verticalCenter
                    SymbolIcon { name: "music.note"; size: 13; color: Theme.orange; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "appleNoticeText"
                        textFormat: Text.PlainText
                        text: appleNotice.full ? "New songs need Apple Music · My library plays yours" : "Needs Apple Music"
                        color: Theme.orange
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    HoverHandler { id: appleHover }
                    HoverHelp { text: "Playing or saving songs you don't own needs Apple Music. Preview them here, or choose My library to play your own songs."; hovered: appleHover.hovered }
                }
                GlassButton {
                    objectName: "tryAppleMusic"
                    visible: footer.view.showsTryAppleMusic
                    text: appleNotice.full ? "Try Apple Music" : "Try It"
                    onClicked: footer.view.tryAppleMusic()
                }
            }
        }
        AbstractButton {
            id: lastFmPrompt
            objectName: "lastFmPrompt"
            readonly property bool wanted: footer.view.showsLastFmPrompt
            readonly property real room: leftRow.noticeRoom - (appleNotice.visible ? appleNotice.shownWidth + 10 : 0)
            readonly property real fullWidth: longText.width + 24 + 22
            readonly property real shortWidth: shortText.width + 24 + 22
            readonly property int form: !wanted ? 0 : room >= fullWidth ? 2 : room >= shortWidth ? 1 : 0
            readonly property real shownWidth: form === 2 ? fullWidth : form === 1 ? shortWidth : 0
            visible: form > 0
            Layout.preferredWidth: shownWidth
            Layout.minimumWidth: shownWidth
            Layout.maximumWidth: shownWidth
            implicitHeight: promptLong.implicitHeight + 14
            hoverEnabled: true
            HoverHelp {
                text: "Guru now uses Apple Music only, which leans to songs you already own. A free Last.fm key adds Last.fm's similar songs: more new artists and better picks."
                hovered: lastFmPrompt.hovered
            }
            background: Rectangle { radius: height / 2; color: Theme.alpha(Theme.orange, 0.14) }
            contentItem: Item {
                Row {
                    id: promptLong
                    anchors.centerIn: parent
                    spacing: 5
                    SymbolIcon { name: "sparkles"; size: 13; color: Theme.orange; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "lastFmPromptText"
                        textFormat: Text.PlainText
                        text: lastFmPrompt.form === 2 ? "Add Last.fm for more new songs" : "Add Last.fm"
                        color: Theme.orange
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            onClicked: footer.view.showLastFMKey()
            TextMetrics { id: longText; text: "Add Last.fm for more new songs"; font.pixelSize: 13; font.weight: Font.DemiBold }
            TextMetrics { id: shortText; text: "Add Last.fm"; font.pixelSize: 13; font.weight: Font.DemiBold }
        }

        Item { Layout.fillWidth: true; Layout.minimumWidth: 0 }
    }
    }

    StatusCapsule {
        objectName: footer.statusFloats ? "footerCapsule" : ""
        visible: footer.statusFloats
        x: 24
        anchors.bottom: parent.top
        anchors.bottomMargin: 10
        maximumWidth: Math.min(640, footer.width - 48)
        status: footer.view.footerStatus
        canDismiss: footer.view.footerMode === "message"
        onDismiss: footer.view.dismissMessage()
    }

        Row {
            id: buttons
            spacing: 10
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            GlassButton { objectName: "close"; text: "Close"; help: "Close Guru Discover (Esc)"; dismissive: true; onClicked: footer.closeClicked() }
            GlassButton {
                objectName: "clear"
                dismissive: true
                text: "Clear"
                help: "Empty the list; the seed and options stay"
                enabled: footer.view.canClear
                onClicked: footer.view.clear()
            }
            GlassButton {
                objectName: "saveAsPlaylist"
                text: "Save as Playlist\u2026"
                symbol: "text.badge.plus"
                help: footer.view.saveHelp
                enabled: footer.view.canPlay
                onClicked: footer.view.openSaveSheet()
            }
            GlassButton {
                id: playButton
                objectName: "play"
                width: footer.playWidth
                onWidthChanged: clip = width < implicitWidth
                onImplicitWidthChanged: clip = width < implicitWidth
                text: footer.view.playTitle
                symbol: "play.fill"
                help: footer.view.playHelp
                enabled: footer.view.canPlay
                onClicked: footer.view.request("play")
            }
            GuruCapsuleButton {
                id: playCloseButton
                objectName: "playAndClose"
                width: footer.playCloseWidth
                onWidthChanged: clip = width < implicitWidth
                onImplicitWidthChanged: clip = width < implicitWidth
                text: footer.view.playCloseTitle
                symbol: "play.fill"
                fontSize: 14
                padH: 18
                padV: 9
                glowOpacity: 0.4
                help: footer.view.playCloseHelp
                enabled: footer.view.canPlay
                // Dimmed only for an empty list or a missing subscription; a save in progress
                // disables it without dimming.
                opacity: footer.view.playCloseEnabled ? 1 : 0.5
                onClicked: footer.view.request("playAndClose")
            }
        }
}
