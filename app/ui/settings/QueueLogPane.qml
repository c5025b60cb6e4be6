import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavorin.Ui

// The "Log" tab: the sound check with its findings and Fix Sound, and the queue engine's
// log, live, scrolled to its newest line, with Copy.
Rectangle {
    id: pane
    objectName: "queueLogPane"
    required property QtObject appModel
    readonly property alias log: log
    color: Theme.background

    QueueLogView { id: log; appModel: pane.appModel }
    onVisibleChanged: if (visible) log.appeared()
    Component.onCompleted: if (visible) log.appeared()

    component Heading: Column {
        property string title
        property string line
        spacing: 2
        Text { textFormat: Text.PlainText; text: parent.title; color: Theme.textTertiary; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1.4 }
        Text { textFormat: Text.PlainText; text: parent.line; color: Theme.textSecondary; font.pixelSize: 12 }
    }
    component Card: Rectangle {
        radius: 14
        color: Theme.panel
        border.width: 1
        border.color: Theme.alpha("white", 0.07)
    }
    component FindingRow: RowLayout {
        required property var modelData
        width: parent ? parent.width : 0
        spacing: 6
        SymbolIcon {
            name: parent.modelData.ok ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
            size: 11
            color: parent.modelData.ok ? Theme.textSecondary : Theme.orange
        }
        Text {
            id: findingText
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: parent.modelData.text
            color: parent.modelData.ok ? Theme.textSecondary : Theme.orange
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
            HoverHandler { id: findingHover }
            HoverHelp { text: findingText.truncated ? findingText.text : ""; hovered: findingHover.hovered }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: 26
        anchors.bottomMargin: 26
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 10
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Heading { title: "SOUND"; line: "No sound? Check what Music and the computer's sound output report, then fix it" }
                Item { Layout.fillWidth: true }
                ThemedBusyIndicator {
                    objectName: "checking"
                    visible: log.checking
                    running: visible
                    implicitWidth: 18
                    implicitHeight: 18
                }
                SettingsButton {
                    objectName: "checkAgain"
                    text: "Check Again"
                    enabled: !log.checking
                    onClicked: log.checkAgain()
                }
                SettingsButton {
                    objectName: "fixSound"
                    text: "Fix Sound"
                    help: log.fixHelp
                    enabled: !log.checking
                    onClicked: log.fixSound()
                }
            }
            Card {
                objectName: "resultCard"
                visible: log.hasCheck
                Layout.fillWidth: true
                implicitHeight: results.implicitHeight + (gaveUp.visible ? gaveUp.implicitHeight + 8 : 0) + 28
                Text {
                    id: gaveUp
                    objectName: "gaveUp"
                    visible: log.gaveUpText.length > 0
                    x: 14
                    y: results.y + results.height + 8
                    width: parent.width - 28
                    text: log.gaveUpText
                    textFormat: Text.PlainText
                    color: Theme.orange
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    id: results
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 24
                    Column {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        Repeater { model: log.musicFindings; delegate: FindingRow {} }
                    }
                    Column {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        Repeater { model: log.macFindings; delegate: FindingRow {} }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "planText"
                            visible: log.planText.length > 0
                            width: parent.width
                            topPadding: 4
                            text: log.planText
                            color: Theme.textTertiary
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Heading { title: "QUEUE LOG"; line: "What Tavorin told Music, for troubleshooting" }
            Item { Layout.fillWidth: true }
            SettingsButton { objectName: "copyLog"; text: "Copy"; onClicked: log.copy() }
        }

        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Flickable {
                id: logScroll
                objectName: "logScroll"
                anchors.fill: parent
                anchors.margins: 14
                clip: true
                contentWidth: width
                contentHeight: logText.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AsNeeded }
                onContentHeightChanged: contentY = Math.max(0, contentHeight - height)
                onHeightChanged: contentY = Math.max(0, contentHeight - height)
                TextEdit {
                    id: logText
                    objectName: "logText"
                    width: logScroll.width
                    readOnly: true
                    selectByMouse: true
                    text: log.logText
                    color: Theme.textSecondary
                    selectionColor: Theme.alpha(Theme.blue, 0.5)
                    font.family: "monospace"
                    font.pixelSize: 12
                    wrapMode: TextEdit.Wrap
                }
            }
        }
    }
}
