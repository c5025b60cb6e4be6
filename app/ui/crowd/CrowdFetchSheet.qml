import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The window "Fetch Crowd Rating & Tags": its own header in place of a title bar, the
// key prompt, the controls card, the results and the footer. The fetch belongs to the
// model's fetcher, so closing the window never stops it.
Window {
    id: window
    required property QtObject appModel

    objectName: "crowd"
    width: 1120
    height: 780
    minimumWidth: 980
    minimumHeight: 600
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "Fetch Crowd Rating & Tags"
    color: Theme.background

    readonly property alias controls: controls
    readonly property alias results: results

    CrowdFetchResults {
        id: results
        appModel: window.appModel
        onCloseRequested: window.close()
    }
    CrowdFetchControls {
        id: controls
        appModel: window.appModel
        results: results
    }
    WindowFrameSaver { id: frameSaver; window: window; name: "crowd" }

    onVisibleChanged: {
        window.appModel.showingFetch = visible
        if (visible)
            controls.appeared()
    }

    // The warm glow across the top: orange from the leading corner, amber from the trailing one.
    Canvas {
        id: backdrop
        width: parent.width
        height: 360
        enabled: false
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const lead = ctx.createRadialGradient(0, 0, 0, 0, 0, 620)
            lead.addColorStop(0, Qt.rgba(255 / 255, 179 / 255, 64 / 255, 0.16))
            lead.addColorStop(1, Qt.rgba(255 / 255, 179 / 255, 64 / 255, 0))
            ctx.fillStyle = lead
            ctx.fillRect(0, 0, width, height)
            const trail = ctx.createRadialGradient(width, 0, 0, width, 0, 520)
            trail.addColorStop(0, Qt.rgba(255 / 255, 159 / 255, 10 / 255, 0.08))
            trail.addColorStop(1, Qt.rgba(255 / 255, 159 / 255, 10 / 255, 0))
            ctx.fillStyle = trail
            ctx.fillRect(0, 0, width, height)
            // Faded out towards the band's lower edge, so it shows no seam.
            const fade = ctx.createLinearGradient(0, height * 0.35, 0, height)
            fade.addColorStop(0, Qt.rgba(0, 0, 0, 0))
            fade.addColorStop(1, Qt.rgba(0, 0, 0, 1))
            ctx.globalCompositeOperation = "destination-out"
            ctx.fillStyle = fade
            ctx.fillRect(0, 0, width, height)
            ctx.globalCompositeOperation = "source-over"
        }
    }

    // The header row, which serves as the title bar: dragging moves the window, a double
    // click does what the title bar's would.
    Item {
        id: header
        objectName: "header"
        width: parent.width
        height: 52

        TitleBarArea {
            anchors.fill: parent
            window: window
            onTitleBarDoubleClicked: frameSaver.performTitleBarDoubleClick(window)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: 20

            TrafficLights { window: window }
            RowLayout {
                spacing: 10
                Layout.fillWidth: true
                Item {
                    implicitWidth: 32
                    implicitHeight: 32
                    Rectangle {
                        id: badge
                        anchors.fill: parent
                        radius: width / 2
                        gradient: AccentGradient {}
                        visible: GraphicsInfo.api === GraphicsInfo.Software
                    }
                    DropShadow {
                        anchors.fill: badge
                        source: badge
                        visible: GraphicsInfo.api !== GraphicsInfo.Software
                        verticalOffset: 2
                        radius: 8
                        samples: 17
                        color: Theme.alpha(Theme.orange, 0.45)
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "person.3.fill"
                        size: 12
                        font.bold: true
                        color: "white"
                    }
                }
                Text {
                    text: "Fetch Crowd Rating & Tags"
                    color: Theme.text
                    font.pixelSize: 20
                    font.bold: true
                    font.letterSpacing: -0.3
                }
                Text {
                    id: subtitle
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: "Last.fm crowd ratings and tags, plus Apple's genre \u00B7 kept in Tavorin until you adopt them"
                    color: Theme.textTertiary
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    HoverHandler { id: subtitleHover }
                    HoverHelp {
                        text: "Crowd ratings and Last.fm tags (plus Apple's genre) for the songs you choose. Sourced data is kept in Tavorin only. Nothing changes in Music until you adopt it."
                        hovered: subtitleHover.hovered
                    }
                }
                LastFMLink {
                    text: "Crowd data from Last.fm"
                    size: 12
                }
            }
            HelpLinkButton { appModel: window.appModel; topic: "crowd" }
        }
    }

    // The key prompt, the controls card and the results.
    Column {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 2
        anchors.bottom: footer.top
        anchors.bottomMargin: 14
        x: 24
        width: parent.width - 48
        spacing: 12

        Item {
            id: keyPrompt
            objectName: "keyPrompt"
            visible: controls.showsKeyPrompt
            width: parent.width
            height: visible ? promptRow.implicitHeight + 12 : 0
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Theme.alpha(Theme.orange, 0.12)
                border.width: 1
                border.color: Theme.alpha(Theme.orange, 0.35)
            }
            RowLayout {
                id: promptRow
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 6
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                spacing: 10
                SymbolIcon { name: "key.fill"; size: 13; color: Theme.orange }
                Text {
                    Layout.fillWidth: true
                    text: "Fetching needs a free Last.fm API key for crowd ratings and vibes."
                    color: Theme.text
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
                GlassButton {
                    objectName: "setUpKey"
                    text: "Set Up Last.fm Key\u2026"
                    onClicked: controls.showingKey = true
                }
            }
        }

        CrowdControlsCard {
            id: card
            width: parent.width
            controls: controls
        }

        CrowdResultsTable {
            width: parent.width
            height: body.height - card.height - body.spacing
                    - (keyPrompt.visible ? keyPrompt.height + body.spacing : 0)
            view: results
        }
    }

    CrowdFetchFooter {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        view: results
        onCloseClicked: window.close()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: controls.action !== "pause"
        onActivated: controls.defaultAction()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: results.play()
    }
    // Ctrl+W is the app's (MenuShortcuts).
    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: window.close()
    }
    Shortcut {
        sequence: StandardKey.SelectAll
        onActivated: results.selectAll()
    }

    // Frameless, so the edges resize through the window system.
    WindowEdges { window: window }

    // The key sheet from the prompt; closing it, however, reads the key again.
    LastFmKeyDialog {
        appModel: window.appModel
        shown: controls.showingKey
        onDismissed: controls.keySheetClosed()
    }
    // The crowd's proposed ratings after a batch; the main window leaves them to this one.
    RatingReviewDialog {
        appModel: window.appModel
        shown: window.visible && window.appModel.ratingProposals.length > 0
    }

    AppWindowKit {}
}
