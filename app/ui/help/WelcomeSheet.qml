import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tavorin.Ui

// The welcome sheet over the main window: how Tavorin works in four steps, what to set
// up first, and the way out through "Get Started" or "Open Help". Each showing starts
// afresh; the sheet has no cancel of its own.
Popup {
    id: sheet
    required property QtObject appModel
    // The main window's frame saver, which stores the user's frame while the sheet has
    // grown the window.
    property WindowFrameSaver frameSaver: null
    property bool shown: false
    signal dismissed()
    readonly property WelcomeSheetModel welcome: loader.item ? loader.item.welcome : null

    objectName: "welcome"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    visible: shown
    closePolicy: Popup.NoAutoClose
    width: Math.min(820, parent ? parent.width - 40 : 820)
    height: Math.min(loader.item ? loader.item.sheetHeight : 840, parent ? parent.height - 40 : 840)

    Overlay.modal: Rectangle { color: Theme.alpha("black", 0.45) }

    // A sheet cannot reach past its window's edges here, so while it shows, a window too
    // short for it grows to make room, as far as its screen allows (the sheet scrolls
    // inside beyond that), and gets its own height and place back afterwards.
    property var givenBack: null
    // The page takes Return for Get Started; the button takes the keys while they are in
    // use, its ring showing what Return does.
    onOpened: {
        makeRoom()
        if (loader.item)
            FocusRings.sheetOpened(loader.item, loader.item.doneButton)
    }
    onClosed: giveBack()
    Connections {
        target: loader
        function onLoaded() {
            if (!sheet.opened)
                return
            sheet.makeRoom()
            FocusRings.sheetOpened(loader.item, loader.item.doneButton)
        }
    }
    // At a launch the saver puts the user's stored frame on the window a moment after the
    // sheet opened (and may have grown it): that frame is the user's to get back, and the
    // room is made again from it.
    Connections {
        target: sheet.frameSaver
        function onAttached() {
            if (!sheet.opened)
                return
            const win = sheet.parent ? sheet.parent.Window.window : null
            if (sheet.givenBack && win && win.height !== sheet.givenBack.grownTo) {
                sheet.givenBack = null
                sheet.frameSaver.endLoan()
            }
            sheet.makeRoom()
        }
    }
    function makeRoom() {
        const win = sheet.parent ? sheet.parent.Window.window : null
        if (!win || !loader.item || sheet.givenBack)
            return
        // A maximised or full-screen window is as tall as its screen lets it be (or about to
        // be, when the start has just asked for it): a height set on it would take it out of
        // that state.
        if (win.visibility === Window.Maximized || win.visibility === Window.FullScreen)
            return
        const wanted = loader.item.sheetHeight + 40
        if (win.height >= wanted)
            return
        // The screen's room for windows (the desktop's panels left out).
        const room = win.screen && win.screen.desktopAvailableHeight > 0 ? win.screen.desktopAvailableHeight : wanted
        const h = Math.min(wanted, room)
        if (h <= win.height)
            return
        sheet.givenBack = { height: win.height, y: win.y, grownTo: h }
        if (sheet.frameSaver)
            sheet.frameSaver.lendRoom(win.y, win.height, h)
        if (win.y + h > room)
            win.y = Math.max(0, room - h)
        win.height = h
    }
    // Only a window left as the sheet made it gets its frame back: one the user has
    // resized meanwhile keeps the frame the user chose. The frame saver gives it back,
    // to a window maximised or full screen meanwhile once it is normal again.
    function giveBack() {
        const win = sheet.parent ? sheet.parent.Window.window : null
        const given = sheet.givenBack
        sheet.givenBack = null
        if (!win || !given)
            return
        if (sheet.frameSaver) {
            sheet.frameSaver.giveRoomBack()
        } else if (win.visibility !== Window.Maximized && win.visibility !== Window.FullScreen && win.height === given.grownTo) {
            win.height = given.height
            win.y = given.y
        }
    }

    background: Rectangle {
        radius: 16
        color: Theme.background
        border.color: Theme.panelBorder
        clip: true
        CornerGlow { anchors.fill: parent; tint: Theme.blue; strength: 0.22; reach: 520 }
        CornerGlow { anchors.fill: parent; tint: Theme.purple; strength: 0.16; reach: 480; fromRight: true }
    }

    contentItem: Loader {
        id: loader
        active: sheet.shown
        focus: true
        sourceComponent: page
    }

    // Both ways out end the presentation; the presenter then clears the model's flag.
    function finish() { sheet.dismissed() }

    Component {
        id: page
        FocusScope {
            id: body
            readonly property alias welcome: welcome
            readonly property Item doneButton: getStarted
            readonly property int sheetHeight: welcome.sheetHeight(Screen.desktopAvailableHeight)
            focus: true
            WelcomeSheetModel { id: welcome; appModel: sheet.appModel }

            Keys.onReturnPressed: if (welcome.canGetStarted) sheet.finish()
            Keys.onEnterPressed: if (welcome.canGetStarted) sheet.finish()

            Flickable {
                id: flick
                objectName: "welcomeScroll"
                anchors.top: parent.top
                anchors.bottom: footer.top
                width: parent.width
                contentWidth: width
                contentHeight: content.implicitHeight + 56
                boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AlwaysOn }

                Column {
                    id: content
                    x: 28
                    y: 28
                    width: flick.width - 56
                    spacing: 22

                    Row {
                        spacing: 18
                        width: parent.width
                        AppIcon { size: 88 }
                        Column {
                            width: parent.width - 88 - 18
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Text {
                                text: "Welcome to Tavorin"
                                color: Theme.text
                                font.pixelSize: 32
                                font.bold: true
                                font.letterSpacing: -0.6
                            }
                            Text {
                                width: parent.width
                                text: "The right music for the moment. Tavorin steers Apple Music with your own genres, vibes and ratings, and your library gets better as you listen."
                                color: Theme.textSecondary
                                font.pixelSize: 15
                                wrapMode: Text.Wrap
                            }
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 12
                        Heading { text: "How it works" }
                        Row {
                            id: steps
                            width: parent.width
                            spacing: 12
                            Repeater {
                                model: welcome.steps
                                delegate: Rectangle {
                                    id: stepCard
                                    required property var modelData
                                    required property int index
                                    width: (steps.width - 36) / 4
                                    readonly property real contentHeight: stepColumn.implicitHeight + 32
                                    height: steps.tallestCard
                                    radius: 16
                                    color: Theme.alpha(Theme.panel, 0.85)
                                    border.color: Theme.alpha(modelData.color, 0.25)
                                    Rectangle {
                                        anchors.fill: parent
                                        anchors.margins: 1
                                        radius: 15
                                        gradient: Gradient {
                                            GradientStop { position: 0; color: Theme.alpha(stepCard.modelData.color, 0.12) }
                                            GradientStop { position: 1; color: "transparent" }
                                        }
                                    }
                                    Column {
                                        id: stepColumn
                                        x: 16
                                        y: 16
                                        width: parent.width - 32
                                        spacing: 10
                                        Item {
                                            width: parent.width
                                            height: 22
                                            SymbolIcon { name: stepCard.modelData.symbol; size: 22; color: stepCard.modelData.color; anchors.verticalCenter: parent.verticalCenter }
                                            Rectangle {
                                                anchors.right: parent.right
                                                width: 22
                                                height: 22
                                                radius: 11
                                                color: Theme.alpha("white", 0.06)
                                                Text {
                                                    textFormat: Text.PlainText
                                                    anchors.centerIn: parent
                                                    text: stepCard.index + 1
                                                    color: Theme.textTertiary
                                                    font.pixelSize: 12
                                                    font.bold: true
                                                }
                                            }
                                        }
                                        Text { textFormat: Text.PlainText; text: stepCard.modelData.title; color: Theme.text; font.pixelSize: 17; font.bold: true }
                                        Text {
                                            width: parent.width
                                            text: stepCard.modelData.text
                                            textFormat: Text.StyledText
                                            color: Theme.textSecondary
                                            font.pixelSize: 13
                                            wrapMode: Text.Wrap
                                        }
                                    }
                                }
                            }
                            readonly property real tallestCard: {
                                let tallest = 0
                                for (let i = 0; i < children.length; ++i) {
                                    const c = children[i]
                                    if (c.contentHeight !== undefined)
                                        tallest = Math.max(tallest, c.contentHeight)
                                }
                                return tallest
                            }
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 12
                        Heading { text: "Before you start" }
                        Rectangle {
                            width: parent.width
                            height: setupRows.implicitHeight
                            radius: 16
                            color: Theme.alpha(Theme.panel, 0.85)
                            border.color: Theme.panelBorder
                            Column {
                                id: setupRows
                                width: parent.width
                                Repeater {
                                    model: welcome.rows
                                    delegate: Item {
                                        id: setupRow
                                        required property var modelData
                                        required property int index
                                        width: setupRows.width
                                        implicitHeight: rowContent.implicitHeight + 28
                                        Rectangle {
                                            visible: setupRow.index > 0
                                            x: 62
                                            width: parent.width - 62
                                            height: 1
                                            color: Theme.panelBorder
                                        }
                                        Row {
                                            id: rowContent
                                            x: 14
                                            y: 14
                                            spacing: 14
                                            HelpIconTile { icon: setupRow.modelData.symbol; tint: setupRow.modelData.color; size: 36 }
                                            Column {
                                                width: setupRow.width - 28 - 36 - 14
                                                spacing: 6
                                                Text { textFormat: Text.PlainText; text: setupRow.modelData.title; color: Theme.text; font.pixelSize: 14; font.bold: true }
                                                Text {
                                                    width: parent.width
                                                    text: setupRow.modelData.text
                                                    // Rich text: the tag block reads in the monospaced font.
                                                    textFormat: Text.RichText
                                                    color: Theme.alpha(Theme.text, 0.85)
                                                    font.pixelSize: 13
                                                    wrapMode: Text.Wrap
                                                }
                                                Loader {
                                                    active: setupRow.modelData.controls !== ""
                                                    visible: active
                                                    width: parent.width
                                                    sourceComponent: setupRow.modelData.controls === "backup" ? backupControl
                                                                   : setupRow.modelData.controls === "keys" ? keyButtons : appleMusicControl
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Component {
                id: backupControl
                RowLayout {
                    spacing: 10
                    GlassButton {
                        objectName: "backUpNow"
                        visible: welcome.backup === "none" || welcome.backup === "failed"
                        text: "Back Up Now"
                        onClicked: welcome.backUp()
                    }
                    Text {
                        objectName: "backupFailure"
                        visible: welcome.backup === "failed"
                        Layout.fillWidth: true
                        text: welcome.backupText
                        textFormat: Text.PlainText
                        color: Theme.red
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    ThemedBusyIndicator {
                        visible: welcome.backup === "running"
                        running: visible
                        implicitWidth: 18
                        implicitHeight: 18
                    }
                    Text {
                        visible: welcome.backup === "running"
                        text: "Backing up\u2026"
                        color: Theme.textSecondary
                        font.pixelSize: 13
                    }
                    SymbolIcon {
                        visible: welcome.backup === "done"
                        name: "checkmark.circle.fill"
                        size: 14
                        color: Theme.green
                    }
                    Text {
                        objectName: "backupDone"
                        visible: welcome.backup === "done"
                        text: welcome.backupText
                        textFormat: Text.PlainText
                        color: Theme.green
                        font.pixelSize: 13
                    }
                    PlainButton {
                        objectName: "showBackups"
                        visible: welcome.backup === "done"
                        text: "Show in Folder"
                        size: 13
                        onClicked: welcome.showBackups()
                    }
                    Item { Layout.fillWidth: welcome.backup !== "failed" }
                }
            }
            Component {
                id: keyButtons
                Row {
                    spacing: 8
                    GlassButton {
                        objectName: "setUpKey"
                        text: "Set Up Last.fm Key\u2026"
                        enabled: welcome.canSetUpKey
                        onClicked: welcome.setUpLastFmKey()
                    }
                    Item {
                        implicitWidth: accounts.implicitWidth
                        implicitHeight: accounts.implicitHeight
                        GlassButton {
                            id: accounts
                            objectName: "openAccounts"
                            text: "Open Accounts Settings\u2026"
                            enabled: welcome.canOpenAccounts
                            help: welcome.accountsTip
                            onClicked: welcome.openAccounts()
                        }
                        // A greyed button still tells why.
                        HoverHandler { id: accountsHover; enabled: !accounts.enabled }
                        HoverHelp { text: welcome.accountsTip; hovered: accountsHover.hovered && !accounts.enabled }
                    }
                }
            }
            Component {
                id: appleMusicControl
                Row {
                    spacing: 10
                    GlassButton {
                        objectName: "checkAppleMusic"
                        visible: welcome.appleMusic === "check"
                        text: "Check Apple Music"
                        help: "Tavorin asks once whether it may use Apple Music"
                        onClicked: welcome.checkAppleMusic()
                    }
                    SymbolIcon { visible: welcome.appleMusic === "on"; name: "checkmark.circle.fill"; size: 14; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
                    Text { visible: welcome.appleMusic === "on"; text: "Apple Music is on"; color: Theme.green; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
                    GlassButton {
                        objectName: "tryAppleMusic"
                        visible: welcome.appleMusic === "offer"
                        text: "Try Apple Music"
                        onClicked: welcome.tryAppleMusic()
                    }
                    Text {
                        visible: welcome.appleMusic === "none"
                        text: "No Apple Music subscription on this account."
                        color: Theme.textSecondary
                        font.pixelSize: 13
                    }
                }
            }

            // The footer: it does not scroll.
            Rectangle {
                id: footer
                anchors.bottom: parent.bottom
                width: parent.width
                height: 64
                color: Theme.alpha(Theme.panel, 0.92)
                radius: 16
                Rectangle { width: parent.width; height: parent.radius; color: parent.color }
                Rectangle { width: parent.width; height: 1; color: Theme.alpha("white", 0.06) }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 22
                    anchors.rightMargin: 22
                    spacing: 14
                    GlassButton {
                        objectName: "openHelp"
                        text: "Open Help"
                        enabled: Scenes.has("help")
                        onClicked: {
                            sheet.finish()
                            welcome.openHelp()
                        }
                    }
                    ThemedCheckBox {
                        objectName: "dontShowAgain"
                        text: "Don't show this again"
                        checked: welcome.dontShowAgain
                        onToggled: welcome.dontShowAgain = checked
                    }
                    Item { Layout.fillWidth: true }
                    AbstractButton {
                        id: getStarted
                        objectName: "getStarted"
                        enabled: welcome.canGetStarted
                        opacity: enabled ? 1 : 0.5
                        implicitHeight: 38
                        implicitWidth: startRow.implicitWidth + 40
                        onClicked: sheet.finish()
                        background: Rectangle {
                            radius: height / 2
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: Theme.blue }
                                GradientStop { position: 1; color: Qt.rgba(94 / 255, 92 / 255, 230 / 255, 1) }
                            }
                        }
                        contentItem: Item {
                            Row {
                                id: startRow
                                anchors.centerIn: parent
                                spacing: 6
                                Text { text: "Get Started"; color: "white"; font.pixelSize: 14; font.bold: true }
                                SymbolIcon { name: "arrow.right"; size: 14; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                            }
                        }
                    }
                }
            }
        }
    }

    component Heading: Text {
        text: ""
        font.capitalization: Font.AllUppercase
        font.pixelSize: 11
        font.bold: true
        font.letterSpacing: 0.8
        color: Theme.textTertiary
    }
}
