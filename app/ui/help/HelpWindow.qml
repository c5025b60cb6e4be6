import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tavorin.Ui

// The window "help": the topics in a sidebar with a search, the welcome entry and the
// feature dashboard, and the page shown beside it with previous and next buttons.
Window {
    id: window
    required property QtObject appModel

    objectName: "help"
    width: 1000
    height: 760
    minimumWidth: 760
    minimumHeight: 480
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "Tavorin Help"
    color: Theme.background

    HelpWindowModel {
        id: pages
        appModel: window.appModel
    }
    readonly property HelpWindowModel helpModel: pages
    readonly property Item detail: detailLoader.item

    WindowFrameSaver { id: frameSaver; window: window; name: "help" }

    // The search and a pending heading live while the window is shown.
    function forgetSearch() {
        pages.query = ""
        pages.headingShown()
    }
    onVisibleChanged: {
        if (visible)
            pages.takeRequest()
        else
            forgetSearch()
    }
    onClosing: forgetSearch()
    // The field follows the model's query, also when the model clears it (a request, the
    // window closing): typing into the field would end a plain binding.
    Connections {
        target: pages
        function onQueryChanged() {
            if (searchField.text !== pages.query)
                searchField.text = pages.query
            if (pages.query === "")
                Qt.callLater(list.positionViewAtBeginning)
        }
    }
    Component.onCompleted: pages.takeRequest()

    Shortcut { sequence: "Ctrl+["; onActivated: pages.goPrevious() }
    Shortcut { sequence: "Ctrl+]"; onActivated: pages.goNext() }
    Shortcut { sequence: StandardKey.Find; onActivated: searchField.field.forceActiveFocus() }

    // The sidebar.
    Rectangle {
        id: sidebar
        objectName: "sidebar"
        width: Math.max(200, Math.min(300, window.width * 0.23))
        height: parent.height
        color: Theme.panel

        Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.panelBorder }

        TitleBarArea {
            width: parent.width
            height: 44
            window: window
            onTitleBarDoubleClicked: frameSaver.performTitleBarDoubleClick(window)
        }
        TrafficLights { window: window; x: 16; y: 16 }

        SearchField {
            id: searchField
            objectName: "helpSearch"
            x: 12
            y: 44
            width: parent.width - 24
            prompt: "Search Help"
            onTextChanged: pages.query = text
        }

        ListView {
            id: list
            objectName: "topicList"
            cacheBuffer: 0 // rows made as they come into view
            anchors.top: searchField.bottom
            anchors.topMargin: 10
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThemedScrollBar {}
            header: Column {
                width: list.width
                visible: pages.showsFixedEntries
                height: visible ? implicitHeight + 6 : 0
                SidebarRow {
                    objectName: "welcomeEntry"
                    title: "Welcome Screen"
                    bold: true
                    selectable: false
                    tip: "Open the welcome screen: how Tavorin works and first steps"
                    onClicked: pages.openWelcome()
                    AppIcon { size: 22; x: 12; anchors.verticalCenter: parent.verticalCenter }
                }
                SidebarRow {
                    objectName: "row:dashboard"
                    title: "Tavorin Feature Dashboard"
                    selected: pages.selectedRow === "dashboard"
                    onClicked: pages.select("dashboard")
                    HelpIconTile { icon: "square.grid.2x2.fill"; tint: pages.dashboardColor; size: 22; x: 12; anchors.verticalCenter: parent.verticalCenter }
                }
            }
            model: pages.groups
            delegate: Column {
                id: group
                required property var modelData
                width: list.width
                Text {
                    textFormat: Text.PlainText
                    leftPadding: 14
                    topPadding: 10
                    bottomPadding: 4
                    text: group.modelData.title
                    color: Theme.textTertiary
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                Repeater {
                    model: group.modelData.topics
                    delegate: SidebarRow {
                        required property var modelData
                        objectName: "row:" + modelData.id
                        title: modelData.title
                        selected: pages.selectedRow === modelData.id
                        onClicked: pages.select(modelData.id)
                        HelpIconTile { icon: parent.modelData.icon; tint: parent.modelData.color; size: 22; x: 12; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
        }
        Text {
            objectName: "noTopics"
            visible: pages.showsNoTopics
            anchors.horizontalCenter: parent.horizontalCenter
            y: 140
            text: "No topics found"
            color: Theme.textTertiary
            font.pixelSize: 13
        }
    }

    component SidebarRow: AbstractButton {
        id: row
        property string title
        property bool selected: false
        property bool selectable: true
        property bool bold: false
        property string tip: ""
        width: ListView.view ? ListView.view.width : parent.width
        implicitWidth: sidebar.width
        implicitHeight: 32
        hoverEnabled: true
        HoverHelp { text: row.tip; hovered: row.hovered }
        background: Rectangle {
            x: 6
            width: row.width - 12
            height: row.height
            radius: 7
            color: row.selected ? Theme.alpha(Theme.blue, 0.85)
                 : row.hovered ? Theme.alpha("white", 0.06) : "transparent"
        }
        contentItem: Text {
            textFormat: Text.PlainText
            leftPadding: 44
            text: row.title
            color: Theme.text
            font.pixelSize: 13
            font.weight: row.bold ? Font.DemiBold : Font.Normal
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }

    // The detail: the dashboard or the topic's page, made anew for each page.
    Item {
        id: detailArea
        // A page's selectable text, once clicked, holds the keys: it lets the window's
        // shortcuts through as plain key presses, which come up to here. Closing the
        // window and quitting work then too.
        Keys.onPressed: (event) => {
            if (event.matches(StandardKey.Close)) {
                event.accepted = true
                window.close()
                return
            }
            if (!(event.modifiers & Qt.ControlModifier))
                return
            if (event.key === Qt.Key_Q && Scenes.commands)
                Scenes.commands.trigger("quit")
            else if (event.key === Qt.Key_BracketLeft)
                pages.goPrevious()
            else if (event.key === Qt.Key_BracketRight)
                pages.goNext()
            else if (event.key === Qt.Key_F)
                searchField.field.forceActiveFocus()
            else
                return
            event.accepted = true
        }
        anchors.left: sidebar.right
        anchors.right: parent.right
        height: parent.height

        Loader {
            id: detailLoader
            objectName: "detail"
            anchors.fill: parent
            property string shownPage: pages.page
            onShownPageChanged: reload()
            Component.onCompleted: reload()
            function reload() {
                sourceComponent = null
                sourceComponent = pages.showsDashboard ? dashboardPage : topicPage
            }
        }

        // Toolbar: step through the topics, and the window's edge drag.
        TitleBarArea {
            width: parent.width - 120
            height: 44
            window: window
            onTitleBarDoubleClicked: frameSaver.performTitleBarDoubleClick(window)
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 18
            y: 12
            spacing: 6
            GlassButton {
                objectName: "previous"
                symbol: "chevron.left"
                enabled: pages.hasPrevious
                help: pages.previousTip
                Accessible.name: "Previous"
                onClicked: pages.goPrevious()
            }
            GlassButton {
                objectName: "next"
                symbol: "chevron.right"
                enabled: pages.hasNext
                help: pages.nextTip
                Accessible.name: "Next"
                onClicked: pages.goNext()
            }
        }
    }

    Component {
        id: topicPage
        HelpPage {
            topic: pages.shownTopic
            query: pages.query
            heading: pages.heading
            onHeadingShown: pages.headingShown()
            onGo: (id) => pages.go(id)
        }
    }
    Component {
        id: dashboardPage
        FeatureDashboard {
            appModel: window.appModel
            onReadMore: (topic, heading) => pages.readMore(topic, heading)
        }
    }

    WindowEdges { window: window }
    AppWindowKit {}
}
