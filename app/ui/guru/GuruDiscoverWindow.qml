import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Tavorin.Ui

// The Guru Discover window: the top bar with the seed search, the controls around the
// seed, the found songs as cards or rows beside the optional "why these songs" pane, and
// the footer with the status and the Play and Save actions. The engine and its list
// belong to the app model and outlive the window; `view` is the window's own state.
Window {
    id: window
    required property QtObject appModel

    objectName: "guruDiscover"
    minimumWidth: 680
    minimumHeight: 560
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "Guru Discover"
    color: Theme.background

    readonly property alias view: view
    // What Return does, and where the focus goes when the control that had it goes away.
    readonly property Item defaultButton: results.seedCardButton ? results.seedCardButton : controls.discoverAction

    GuruDiscoverView {
        id: view
        appModel: window.appModel
        onCloseRequested: window.close()
    }
    WindowFrameSaver { id: frameSaver; window: window; name: "guru" }

    onVisibleChanged: visible ? view.appeared() : view.disappeared()
    Component.onCompleted: if (visible) view.appeared()

    // The seed's colours behind the top of the window, fading into the dark base.
    Item {
        id: backdrop
        width: parent.width
        height: 400
        enabled: false
        Image {
            id: seedArt
            objectName: "backdropArt"
            anchors.fill: parent
            source: view.seedImage
            fillMode: Image.PreserveAspectCrop
            visible: false
            asynchronous: true
        }
        FastBlur {
            anchors.fill: parent
            source: seedArt
            radius: 64
            opacity: seedArt.status === Image.Ready ? 0.55 : 0
            visible: GraphicsInfo.api !== GraphicsInfo.Software
            Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Theme.background }
            }
        }
    }

    DiscoverTopBar {
        id: topBar
        width: parent.width
        height: 52
        view: view
        window: window
        appModel: window.appModel
        onTitleBarDoubleClicked: frameSaver.performTitleBarDoubleClick(window)
    }

    DiscoverControls {
        id: controls
        anchors.top: topBar.bottom
        anchors.topMargin: 6
        x: 28
        width: parent.width - 56
        view: view
    }

    // The results row: the optional breakdown pane, then the results.
    Item {
        id: resultsRow
        anchors.top: controls.bottom
        anchors.topMargin: 14
        anchors.bottom: footer.top
        width: parent.width

        BreakdownPane {
            id: pane
            objectName: "breakdownPane"
            view: view
            x: view.showsBreakdownPane ? 28 : -width
            y: 8
            width: 230
            height: parent.height - 16
            opacity: view.showsBreakdownPane ? 1 : 0
            visible: opacity > 0
            Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
            Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
        }
        DiscoverResults {
            id: results
            objectName: "results"
            view: view
            x: view.showsBreakdownPane ? pane.width + 28 : 0
            width: parent.width - x
            height: parent.height
            Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
        }
    }

    DiscoverFooter {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        view: view
        onCloseClicked: window.close()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: view.canDiscover && !view.askingName && view.pendingAction === "" && !view.showingNotice
                 && !view.confirmRemove
        onActivated: view.discover()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: view.playCloseEnabled && view.busy === "" && !view.askingName && view.pendingAction === ""
        onActivated: view.request("playAndClose")
    }
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: !view.askingName && view.pendingAction === "" && !view.showingNotice && !view.confirmRemove
        onActivated: window.close()
    }

    // Ctrl+W closes the window whatever is open in it, as in every other window: the key is
    // the app's (MenuShortcuts).

    // Frameless, so the edges resize through the window system.
    WindowEdges { window: window }

    SaveSheet { view: view }
    WarningSheet { view: view }
    AddedNotice { view: view }
    LastFmKeyDialog {
        appModel: window.appModel
        shown: view.showingLastFMKey
        onDismissed: view.lastFMKeyClosed()
    }

    AppWindowKit {}
}
