import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavorin.Ui

// The feature dashboard page of the Help window: the summary with the counts per group,
// the filter and the counting switch, then one card per group with each feature's badge,
// "Try it" and "Read more".
Item {
    id: page
    property QtObject appModel
    signal readMore(string topic, string heading)

    FeatureDashboardModel {
        id: dashboard
        appModel: page.appModel
        onReadMoreRequested: (topic, heading) => page.readMore(topic, heading)
    }
    readonly property alias dashboardModel: dashboard

    CornerGlow { anchors.fill: parent; tint: dashboard.accent }

    component Card: Rectangle {
        radius: 14
        color: Theme.alpha(Theme.panel, 0.85)
        border.color: Theme.panelBorder
        border.width: 1
    }
    component Hairline: Rectangle {
        height: 1
        color: Theme.panelBorder
    }

    Flickable {
        id: flick
        objectName: "dashboardScroll"
        anchors.fill: parent
        // Below the toolbar band, so the previous and next buttons never lie over the page.
        anchors.topMargin: 48
        contentWidth: width
        contentHeight: column.implicitHeight + 36
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AlwaysOn }

        Column {
            id: column
            x: 36
            y: 8
            width: Math.min(880, flick.width) - 72
            spacing: 16

            Row {
                spacing: 16
                width: parent.width
                bottomPadding: 6
                HelpIconTile { icon: "square.grid.2x2.fill"; tint: dashboard.accent; size: 48 }
                Column {
                    width: parent.width - 64
                    spacing: 6
                    Text {
                        text: "Tavorin Feature Dashboard"
                        color: Theme.text
                        font.pixelSize: 28
                        font.bold: true
                        font.letterSpacing: -0.4
                    }
                    Text {
                        width: parent.width
                        text: "Everything Tavorin can do, and how often you use it. Try it opens a feature; Read more opens its Help."
                        color: Theme.textSecondary
                        font.pixelSize: 15
                        wrapMode: Text.Wrap
                    }
                }
            }

            Card {
                width: column.width
                implicitHeight: summary.implicitHeight + 36
                Column {
                    id: summary
                    x: 18
                    y: 18
                    width: parent.width - 36
                    spacing: 12

                    Item {
                        visible: dashboard.counting
                        width: parent.width
                        height: Math.max(usedRow.implicitHeight, filter.implicitHeight)
                        Row {
                            id: usedRow
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Text {
                                id: usedCount
                                textFormat: Text.PlainText
                                objectName: "usedCount"
                                text: dashboard.usedCount
                                color: Theme.text
                                font.pixelSize: 26
                                font.bold: true
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.baseline: usedCount.baseline
                                text: "of " + dashboard.totalCount + " features used"
                                color: Theme.textSecondary
                                font.pixelSize: 14
                            }
                        }
                        PillSegments {
                            id: filter
                            objectName: "dashboardFilter"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            small: true
                            items: dashboard.filters
                            selection: dashboard.show
                            onSelected: (value) => dashboard.show = value
                        }
                    }
                    Row {
                        id: bars
                        visible: dashboard.counting
                        width: parent.width
                        spacing: 14
                        Repeater {
                            model: dashboard.bars
                            delegate: Column {
                                id: bar
                                required property var modelData
                                width: (bars.width - 4 * bars.spacing) / 5
                                spacing: 5
                                Item {
                                    width: parent.width
                                    height: barTitle.implicitHeight
                                    Text {
                                        id: barTitle
                                        textFormat: Text.PlainText
                                        width: parent.width - barCount.implicitWidth - 4
                                        text: bar.modelData.title
                                        color: Theme.textSecondary
                                        font.pixelSize: 11
                                        font.weight: Font.DemiBold
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        id: barCount
                                        textFormat: Text.PlainText
                                        anchors.right: parent.right
                                        text: bar.modelData.count
                                        color: Theme.textTertiary
                                        font.pixelSize: 11
                                    }
                                }
                                Rectangle {
                                    width: parent.width
                                    height: 5
                                    radius: 2.5
                                    color: Theme.control
                                    Rectangle {
                                        width: parent.width * bar.modelData.fraction
                                        height: parent.height
                                        radius: 2.5
                                        color: bar.modelData.color
                                    }
                                }
                            }
                        }
                    }
                    Row {
                        visible: !dashboard.counting
                        spacing: 10
                        SymbolIcon { name: "pause.circle"; size: 14; color: Theme.textTertiary }
                        Text {
                            objectName: "countingOff"
                            text: "Counting is off, so there are no badges. Try it and Read more still work."
                            color: Theme.textSecondary
                            font.pixelSize: 13
                        }
                    }
                    Hairline { width: parent.width }
                    RowLayout {
                        width: parent.width
                        spacing: 10
                        // A small switch after its label.
                        AbstractButton {
                            id: trackSwitch
                            objectName: "trackSwitch"
                            text: "Track which features I use"
                            checkable: true
                            checked: dashboard.counting
                            onToggled: dashboard.counting = checked
                            focusPolicy: Qt.TabFocus
                            Accessible.role: Accessible.CheckBox
                            Accessible.name: text
                            Accessible.checked: checked
                            implicitWidth: trackRow.implicitWidth
                            implicitHeight: 22
                            contentItem: Row {
                                id: trackRow
                                spacing: 8
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: trackSwitch.text
                                    color: Theme.text
                                    font.pixelSize: 13
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 32
                                    height: 18
                                    radius: 9
                                    color: trackSwitch.checked ? Theme.blue : Theme.alpha("white", 0.16)
                                    Behavior on color { ColorAnimation { duration: 120 } }
                                    Rectangle {
                                        width: 14
                                        height: 14
                                        radius: 7
                                        y: 2
                                        x: trackSwitch.checked ? parent.width - width - 2 : 2
                                        color: "white"
                                        Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
                                    }
                                }
                            }
                            background: Item { FocusRing { visible: trackSwitch.visualFocus } }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "Only which features and on which days, nothing about your songs. Stays on this computer."
                            color: Theme.textTertiary
                            font.pixelSize: 11
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            Repeater {
                model: dashboard.cards
                delegate: Card {
                    id: groupCard
                    required property var modelData
                    width: column.width
                    implicitHeight: rows.implicitHeight + 36
                    Column {
                        id: rows
                        x: 18
                        y: 18
                        width: parent.width - 36
                        spacing: 4
                        Text {
                            textFormat: Text.PlainText
                            text: groupCard.modelData.title
                            color: Theme.text
                            font.pixelSize: 15
                            font.bold: true
                            bottomPadding: 6
                        }
                        Repeater {
                            model: groupCard.modelData.rows
                            delegate: Column {
                                id: featureRow
                                required property var modelData
                                required property int index
                                width: rows.width
                                spacing: 4
                                Hairline { visible: featureRow.index > 0; width: parent.width }
                                RowLayout {
                                    objectName: "feature:" + featureRow.modelData.id
                                    width: parent.width
                                    spacing: 12
                                    Layout.topMargin: 6
                                    HelpIconTile { icon: featureRow.modelData.icon; tint: featureRow.modelData.color; size: 28 }
                                    Column {
                                        Layout.fillWidth: true
                                        Layout.minimumWidth: 120
                                        Layout.topMargin: 6
                                        Layout.bottomMargin: 6
                                        spacing: 2
                                        Text {
                                            textFormat: Text.PlainText
                                            width: parent.width
                                            text: featureRow.modelData.name
                                            color: Theme.text
                                            font.pixelSize: 14
                                            font.weight: Font.DemiBold
                                            elide: Text.ElideRight
                                        }
                                        Text {
                                            textFormat: Text.PlainText
                                            width: parent.width
                                            text: featureRow.modelData.pitch
                                            color: Theme.textSecondary
                                            font.pixelSize: 12
                                            wrapMode: Text.Wrap
                                        }
                                    }
                                    BadgeLabel {
                                        id: badge
                                        objectName: "badge:" + featureRow.modelData.id
                                        visible: dashboard.counting
                                        text: featureRow.modelData.badgeText
                                        icon: featureRow.modelData.badgeIcon
                                        tint: featureRow.modelData.badgeColor
                                        outlined: featureRow.modelData.badgeOutlined
                                        HoverHandler { id: badgeHover }
                                        HoverHelp { text: featureRow.modelData.badgeTip; hovered: badgeHover.hovered }
                                    }
                                    Item {
                                        // Keeps the buttons in one column whether or not a row has "Try it".
                                        implicitWidth: 72
                                        implicitHeight: tryButton.implicitHeight
                                        GlassButton {
                                            id: tryButton
                                            objectName: "tryIt:" + featureRow.modelData.id
                                            anchors.right: parent.right
                                            visible: featureRow.modelData.hasTryIt
                                            enabled: featureRow.modelData.tryEnabled
                                            text: "Try it"
                                            help: featureRow.modelData.tryTip
                                            onClicked: dashboard.tryIt(featureRow.modelData.id)
                                        }
                                        // A greyed button still tells why.
                                        HoverHandler { id: tryHover; enabled: !tryButton.enabled }
                                        HoverHelp { text: featureRow.modelData.tryTip; hovered: tryHover.hovered && !tryButton.enabled && tryButton.visible }
                                    }
                                    PlainButton {
                                        objectName: "readMore:" + featureRow.modelData.id
                                        text: "Read more"
                                        size: 12.5
                                        help: featureRow.modelData.readMoreTip
                                        onClicked: dashboard.readMore(featureRow.modelData.id)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                objectName: "emptyMessage"
                visible: dashboard.emptyMessage !== ""
                topPadding: 8
                text: dashboard.emptyMessage
                color: Theme.textSecondary
                font.pixelSize: 13
            }
        }
    }
}
