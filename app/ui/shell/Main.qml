import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tavorin.Ui

// The main window: its own header in place of a title bar; the now-playing column (or its
// folded strip) on the left; the this-song panel, the animated backdrop and the
// What-to-play panel on the right; over them the loading card, the status capsule, the
// sheets and the dimming layer.
Window {
    id: window
    required property QtObject appModel

    objectName: "main"
    width: 1280
    height: 800
    minimumWidth: mainState.minimumWidth
    minimumHeight: 760
    flags: Qt.Window | Qt.FramelessWindowHint
    visible: true
    title: "Tavorin"
    color: Theme.background

    readonly property alias filterPanel: panel
    readonly property alias mainState: mainState
    readonly property alias commands: commands
    readonly property alias header: header

    MainViewState {
        id: mainState
        appModel: window.appModel
        onSearchRequested: librarySearch.open()
        onEditNamesRequested: panel.editingNames = true
    }
    MenuCommands {
        id: commands
        appModel: window.appModel
        onQuitRequested: Qt.quit()
        Component.onCompleted: Scenes.commands = commands
    }
    MenuShortcuts { commands: commands; mainState: mainState }
    WindowFrameSaver { id: frameSaver; window: window; name: "main" }
    RemovalConfirmation { id: removal; appModel: window.appModel }

    Component.onCompleted: FocusDim.mainWindow = window

    Item {
        id: content
        anchors.fill: parent

        Header {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            height: 52
            appModel: window.appModel
            window: window
            mainState: mainState
            commands: commands
            onSearchClicked: librarySearch.open()
            onTitleBarDoubleClicked: frameSaver.performTitleBarDoubleClick(window)
        }

        LoadFailureBanner {
            id: banner
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            visible: message !== ""
            height: visible ? implicitHeight : 0
            message: header.startPill.control.loadError
            onRetry: header.startPill.control.retryLoad()
        }

        Item {
            id: columns
            anchors.top: banner.bottom
            anchors.topMargin: banner.visible ? 12 : 4
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.bottomMargin: 20

            HoverHandler { id: columnsPointer }

            Item {
                id: left
                width: mainState.leftCollapsed ? 70 : 310
                height: parent.height
                Behavior on width { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }

                NowPlayingColumn {
                    id: nowPlaying
                    appModel: window.appModel
                    width: 310
                    height: parent.height
                    opacity: mainState.leftCollapsed ? 0 : 1
                    x: mainState.leftCollapsed ? -40 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 250 } }
                    Behavior on x { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }
                    onOpenWindow: (id) => Scenes.open(id)
                }
                CollapsedColumn {
                    appModel: window.appModel
                    width: 70
                    height: parent.height
                    opacity: mainState.leftCollapsed ? 1 : 0
                    x: mainState.leftCollapsed ? 0 : -40
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 250 } }
                    Behavior on x { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }
                    onExpand: mainState.expand()
                }
            }

            Flickable {
                id: panelArea
                objectName: "panelArea"
                anchors.left: left.right
                anchors.leftMargin: 20
                anchors.right: parent.right
                height: parent.height
                contentWidth: width
                contentHeight: Math.max(height, rightColumn.implicitHeight)
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                HoverHandler { id: panelPointer }

                // The What-to-play panel's height as the backdrop makes room for it. While the
                // pointer rests on the column it holds still: the backdrop would shrink or
                // grow by as much as the panel changes (a chip row, more names shown), which
                // moves the panel's upper part under the pointer. The column grows or shrinks
                // below instead and the pointer pin keeps the control under the pointer; when
                // the pointer leaves, the backdrop takes up the change.
                property real heldPanelHeight: 0
                Component.onCompleted: heldPanelHeight = panel.implicitHeight
                function settleRoom() {
                    if (pointerPin.holding)
                        return
                    heldPanelHeight = panel.implicitHeight
                    contentY = Math.max(0, Math.min(contentY, contentHeight - height))
                }
                Connections {
                    target: panel
                    function onImplicitHeightChanged() { panelArea.settleRoom() }
                }
                Connections {
                    target: pointerPin
                    function onHoldingChanged() { panelArea.settleRoom() }
                }

                Column {
                    id: rightColumn
                    width: panelArea.width

                    ThisSongPanel {
                        id: thisSong
                        appModel: window.appModel
                        width: parent.width
                        layer.enabled: Motion.keepsStillPanels
                        onOpenWindow: (id) => Scenes.open(id)
                    }
                    ArtworkGlow {
                        id: backdrop
                        appModel: window.appModel
                        width: parent.width
                        height: Math.max(16, panelArea.height - thisSong.height - panelArea.heldPanelHeight)
                    }
                    FilterPanel {
                        id: panel
                        objectName: "filterPanel"
                        width: parent.width
                        layer.enabled: Motion.keepsStillPanels
                        appModel: window.appModel
                    }
                }
            }
            // More of the right column lies below: its lower edge fades out, so it shows
            // that it scrolls (the area has no scroll bar).
            Rectangle {
                objectName: "moreBelow"
                anchors.left: panelArea.left
                anchors.right: panelArea.right
                anchors.bottom: panelArea.bottom
                height: 36
                visible: panelArea.contentY + panelArea.height < panelArea.contentHeight - 1
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.alpha(Theme.background, 0) }
                    GradientStop { position: 1; color: Theme.alpha(Theme.background, 0.85) }
                }
            }
            // Likewise at the upper edge, once the column has been scrolled.
            Rectangle {
                objectName: "moreAbove"
                anchors.left: panelArea.left
                anchors.right: panelArea.right
                anchors.top: panelArea.top
                height: 36
                visible: panelArea.contentY > 1
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.alpha(Theme.background, 0.85) }
                    GradientStop { position: 1; color: Theme.alpha(Theme.background, 0) }
                }
            }
            PointerPin {
                id: pointerPin
                flickable: panelArea
                content: rightColumn
                pointer: panelPointer
                anywhere: columnsPointer
                suspended: window.appModel.isLoading
            }
            Connections {
                target: thisSong
                function onHeightChanged() { pointerPin.keep() }
            }
            Connections {
                target: panel
                function onImplicitHeightChanged() { pointerPin.keep() }
            }

            LoadingCard {
                anchors.centerIn: parent
                visible: window.appModel.isLoading
            }
        }

        // The status capsule: a new identity slides the shown capsule out and the new one
        // in; a status with the same identity updates it in place.
        Item {
            id: capsuleHost
            objectName: "capsuleHost"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 18
            width: capsule.width
            height: capsule.height
            property var shownStatus: ({})
            property string shownIdentity: ""

            StatusCapsule {
                id: capsule
                status: capsuleHost.shownStatus
                canDismiss: true
                dismissesOnClick: true
                visible: capsuleHost.shownIdentity !== ""
                onKeep: mainState.dismissStatus()
                onRemove: removal.ask()
                onDismiss: mainState.dismissStatus()
                transform: Translate { id: slide; y: 0 }
            }
            Connections {
                target: mainState
                function onStatusChanged() {
                    if (mainState.statusIdentity === capsuleHost.shownIdentity)
                        capsuleHost.shownStatus = mainState.status
                    else
                        swap.restart()
                }
            }
            // A status posted before the window was made (at start) shows once it is here.
            Component.onCompleted: {
                if (mainState.statusIdentity !== "")
                    swap.restart()
            }
            SequentialAnimation {
                id: swap
                ParallelAnimation {
                    NumberAnimation { target: capsule; property: "opacity"; to: 0; duration: capsuleHost.shownIdentity !== "" ? 220 : 0 }
                    NumberAnimation { target: slide; property: "y"; to: 60; duration: capsuleHost.shownIdentity !== "" ? 220 : 0; easing.type: Easing.InQuad }
                }
                ScriptAction {
                    script: {
                        capsuleHost.shownStatus = mainState.status
                        capsuleHost.shownIdentity = mainState.statusIdentity
                    }
                }
                ParallelAnimation {
                    NumberAnimation { target: capsule; property: "opacity"; to: 1; duration: 320 }
                    SpringAnimation { target: slide; property: "y"; to: 0; spring: Motion.listSpring; damping: Motion.listDamping }
                }
            }
        }

        // The lasting notices of what could not be saved, above the status capsule: each
        // stays until it is closed, whatever statuses come and go below it.
        Column {
            id: noticeStack
            objectName: "noticeStack"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: capsule.visible ? capsuleHost.top : parent.bottom
            anchors.bottomMargin: capsule.visible ? 10 : 18
            spacing: 8
            Repeater {
                model: mainState.notices
                delegate: StatusCapsule {
                    required property var modelData
                    objectName: "noticeCapsule"
                    anchors.horizontalCenter: parent.horizontalCenter
                    status: modelData
                    canDismiss: true
                    onDismiss: mainState.dismissNotice(modelData.id)
                    opacity: 0
                    Component.onCompleted: appear.start()
                    NumberAnimation on opacity { id: appear; running: false; to: 1; duration: 320 }
                }
            }
        }

        // Made the first time it is asked for, then kept: most sessions never open it,
        // and its three columns of names are a tenth of the window's objects.
        Loader {
            id: editNamesLoader
            active: false
            sourceComponent: EditNamesSheet {
                objectName: "editNamesSheet"
                appModel: window.appModel
                open: panel.editingNames
                onDismissed: panel.editingNames = false
            }
            Connections {
                target: panel
                function onEditingNamesChanged() {
                    if (panel.editingNames)
                        editNamesLoader.active = true
                }
            }
        }
    }

    // Frameless, so the edges resize through the window system.
    WindowEdges { window: window }

    LibrarySearchPopover {
        id: librarySearch
        objectName: "librarySearch"
        parent: Overlay.overlay
        appModel: window.appModel
        x: {
            const p = header.searchButton.mapToItem(null, 0, 0)
            return Math.max(8, Math.min(p.x + header.searchButton.width / 2 - width / 2, window.width - width - 8))
        }
        y: 52 + 4
    }
    Shortcut {
        sequence: StandardKey.Find
        onActivated: librarySearch.open()
    }
    Shortcut {
        sequence: "Ctrl+Shift+S"
        onActivated: mainState.setColumnCollapsed(!mainState.leftCollapsed)
    }

    YearQuestionDialog { appModel: window.appModel }
    InfoViewsHost { id: infoViews; objectName: "infoViews"; appModel: window.appModel; primary: true }
    DeleteOneStarDialog {
        appModel: window.appModel
        shown: window.appModel.showingDeleteOneStar
        onDismissed: window.appModel.showingDeleteOneStar = false
    }
    AddVersionsWarningDialog { appModel: window.appModel }
    UnavailableSongsDialog {
        appModel: window.appModel
        shown: window.appModel.showingUnavailable
        onDismissed: window.appModel.showingUnavailable = false
    }
    LastFmKeyDialog {
        appModel: window.appModel
        shown: window.appModel.showingLastFMKey
        onDismissed: window.appModel.showingLastFMKey = false
    }
    ClaudeKeyDialog {
        appModel: window.appModel
        shown: window.appModel.showingClaudeKey
        onDismissed: window.appModel.showingClaudeKey = false
    }
    WelcomeSheet {
        appModel: window.appModel
        frameSaver: frameSaver
        shown: window.appModel.showingWelcome
        onDismissed: window.appModel.showingWelcome = false
    }
    // While the crowd fetch window is open, it shows the proposals itself.
    RatingReviewDialog {
        appModel: window.appModel
        shown: window.appModel.ratingProposals.length > 0 && !window.appModel.showingFetch
    }

    ConfirmSheet {
        id: removalDialog
        objectName: "removalConfirmation"
        defaultButton: confirmRemoval
        visible: removal.open
        onClosed: if (removal.open) removal.cancel()
        padding: 20
        preferredContentWidth: 380
        background: Rectangle { radius: 12; color: Theme.panelRaised; border.color: Theme.controlBorder }
        contentItem: Column {
            spacing: 12
            Text { textFormat: Text.PlainText; width: parent.width; text: removal.title; color: Theme.text; font.pixelSize: 15; font.bold: true; wrapMode: Text.WordWrap }
            Text { textFormat: Text.PlainText; width: parent.width; text: removal.message; color: Theme.textSecondary; font.pixelSize: 12; wrapMode: Text.WordWrap }
            Row {
                anchors.right: parent.right
                spacing: 10
                SettingsButton { objectName: "cancelRemoval"; text: "Cancel"; dismissive: true; onClicked: removal.cancel() }
                SettingsButton { id: confirmRemoval; objectName: "confirmRemoval"; text: "Remove from Library"; destructive: true; onClicked: removal.confirm() }
            }
        }
    }

    FocusDimOverlay {}
    HelpTipView {}
    // A folder or link the desktop has no program for, opened from this window (or from
    // none of them), is told here with its path or address.
    OpenFailedNote { window: window; takesUnowned: true }
}
