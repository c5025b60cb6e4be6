import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tavorin.Ui

// The window's own title bar: the window buttons, the Guru star that opens the library
// search, the title, "Discover from playing" and the player's transport. As the window
// narrows, the transport goes first, then the title, then the playing-song button.
Item {
    id: bar
    required property GuruDiscoverView view
    required property Window window
    required property QtObject appModel
    signal titleBarDoubleClicked()

    // 4: everything; 3: no transport; 2: no title either; 1: no playing-song button either.
    readonly property int variant: view.topBarVariant(width - 48, lights.implicitWidth, 32, titleText.implicitWidth,
                                                      playing.implicitWidth, showsPlaying)
    clip: true

    // "Discover from playing" takes its room only once the pointer has moved on: it comes
    // when another song plays, which ⏭ under a resting pointer does, and would push the
    // transport (⏭ with it) from under the pointer.
    property bool showsPlaying
    Binding on showsPlaying {
        when: !pin.holding
        value: bar.view.showsPlayingButton
        restoreMode: Binding.RestoreNone
    }
    HoverHandler { id: barPointer }
    BarPin { id: pin; pointer: barPointer }

    TitleBarArea {
        anchors.fill: parent
        window: bar.window
        onTitleBarDoubleClicked: bar.titleBarDoubleClicked()
    }

    Row {
        id: row
        x: 24
        height: parent.height
        spacing: 20

        TrafficLights { id: lights; window: bar.window; anchors.verticalCenter: parent.verticalCenter }

        Row {
            spacing: 10
            anchors.verticalCenter: parent.verticalCenter
            AbstractButton {
                id: star
                objectName: "guruStar"
                width: 32
                height: 32
                hoverEnabled: true
                anchors.verticalCenter: parent.verticalCenter
                HoverHelp { text: "Search your library"; hovered: star.hovered }
                contentItem: GuruStarBadge { id: starFace; style: bar.view.guruStyle; size: 32 }
                background: null
                // Only the disc is the button: a click in a corner of its square is no press.
                containmentMask: starFace.discShape
                onClicked: search.open()
                LibrarySearchPopover {
                    id: search
                    appModel: bar.appModel
                    closesOnGuru: true
                    y: star.height + 6
                    onOpened: bar.view.showingSearchChanged(true)
                }
            }
            Text {
                id: titleText
                visible: bar.variant >= 3
                text: "Guru Discover"
                color: Theme.text
                font.pixelSize: 20
                font.bold: true
                font.letterSpacing: -0.3
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        AbstractButton {
            id: playing
            objectName: "discoverFromPlaying"
            visible: bar.variant >= 2 && bar.showsPlaying
            enabled: !bar.view.isWorking && bar.view.showsPlayingButton
            height: 36
            implicitWidth: playingRow.implicitWidth + 28
            anchors.verticalCenter: parent.verticalCenter
            hoverEnabled: true
            opacity: !bar.view.showsPlayingButton ? 0 : enabled ? 1 : 0.5
            HoverHelp { text: bar.view.playingHelp; hovered: playing.hovered }
            background: Rectangle {
                radius: height / 2
                color: Theme.alpha("white", playing.hovered ? 0.12 : 0.08)
                border.width: 1
                border.color: Theme.alpha(Theme.green, 0.35)
            }
            contentItem: Item {
                Row {
                    id: playingRow
                    anchors.centerIn: parent
                    spacing: 6
                    SymbolIcon { name: "waveform"; size: 13; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: "Discover from playing"
                        color: Theme.text
                        font.pixelSize: 13
                        font.bold: true
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            onClicked: bar.view.discoverFromPlaying()
        }

        Item {
            visible: bar.variant >= 4
            width: Math.max(300, bar.width - 48 - x)
            height: 36
            anchors.verticalCenter: parent.verticalCenter
            TransportBar {
                anchors.fill: parent
                appModel: bar.appModel
                glass: true
            }
            GuruGradientBorder {
                objectName: "transportBorder"
                anchors.fill: parent
                enabled: false
            }
        }
    }
}
