import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tavorin.Ui

// The Settings window: its own title bar with the seven tabs, and the chosen tab's pane,
// 900 by 680. The chosen tab is kept under "settingsTab"; a pane is made the first time
// its tab shows and kept while the window lives.
Window {
    id: window
    required property QtObject appModel

    objectName: "Settings"
    readonly property real barHeight: 78
    width: 900
    height: 680 + barHeight
    minimumWidth: 900
    maximumWidth: 900
    minimumHeight: 680 + barHeight
    maximumHeight: 680 + barHeight
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "Settings"
    color: Theme.background

    SettingsTabs { id: tabs }
    WindowFrameSaver { id: frameSaver; window: window; name: "settings" }

    onActiveChanged: if (active) tabs.reread()
    // A reopened window shows the keyring's keys as they are now, and the guide from its
    // top with its rows closed.
    onVisibleChanged: if (visible) {
        tabs.reread()
        if (guideLoader.item)
            guideLoader.item.startOver()
        if (accountsLoader.item)
            accountsLoader.item.reread()
    }

    // Ctrl+W is the app's (MenuShortcuts).
    Shortcut {
        sequences: ["Escape"]
        onActivated: window.close()
    }

    Item {
        id: bar
        objectName: "tabBar"
        width: parent.width
        height: window.barHeight

        TitleBarArea { anchors.fill: parent; window: window }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.panelBorder }

        TrafficLights {
            window: window
            x: 18
            anchors.verticalCenter: parent.verticalCenter
        }

        Row {
            anchors.centerIn: parent
            spacing: 2
            Repeater {
                model: tabs.tabs
                delegate: AbstractButton {
                    id: tabButton
                    required property var modelData
                    required property int index
                    readonly property bool current: tabs.index === index
                    objectName: "tab:" + modelData.title
                    width: Math.max(74, caption.implicitWidth + 16)
                    height: 58
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.title
                    onClicked: tabs.tab = modelData.title
                    background: Rectangle {
                        radius: 8
                        color: tabButton.current ? Theme.alpha("white", 0.10)
                                                 : Theme.alpha("white", tabButton.hovered ? 0.05 : 0)
                        FocusRing { visible: tabButton.visualFocus }
                    }
                    contentItem: Column {
                        spacing: 4
                        topPadding: 8
                        SymbolIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: tabButton.modelData.symbol
                            size: 18
                            color: tabButton.current ? Theme.blue : Theme.textSecondary
                        }
                        Text {
                            id: caption
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tabButton.modelData.title
                            color: tabButton.current ? Theme.text : Theme.textSecondary
                            font.pixelSize: 11
                            font.weight: Font.Medium
                        }
                    }
                }
            }
        }
    }

    StackLayout {
        id: stack
        objectName: "panes"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: Math.max(0, tabs.index)

        component PaneLoader: Loader {
            required property int tabIndex
            readonly property bool current: stack.currentIndex === tabIndex
            // Made when its tab first shows, then kept while the window lives.
            active: false
            onCurrentChanged: if (current) active = true
            Component.onCompleted: if (current) active = true
        }

        PaneLoader {
            id: guideLoader
            tabIndex: 0
            sourceComponent: GuideTabHost { model: window.appModel }
        }
        PaneLoader {
            tabIndex: 1
            sourceComponent: MiniPlayerPane {}
        }
        PaneLoader {
            tabIndex: 2
            sourceComponent: BackgroundPane {}
        }
        PaneLoader {
            tabIndex: 3
            sourceComponent: LibraryPane { appModel: window.appModel }
        }
        PaneLoader {
            tabIndex: 4
            sourceComponent: VibeLookupPane { appModel: window.appModel }
        }
        PaneLoader {
            id: accountsLoader
            tabIndex: 5
            sourceComponent: AccountsPane { appModel: window.appModel }
        }
        PaneLoader {
            tabIndex: 6
            sourceComponent: QueueLogPane { appModel: window.appModel }
        }
    }

    AppWindowKit {}
}
