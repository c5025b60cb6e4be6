import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The versions of a song that the library holds, one row each: cover, title with its
// version tags, details and stars, "This one" on the song the list is for, Play next and
// the selection in the player. With `showHeader` it stands alone (header, padding, 600
// wide); without, it fills its container.
Column {
    id: list
    required property QtObject appModel
    required property string songID
    property bool showHeader: true
    // Rows from the model's Add to Library warning instead of the library's versions now.
    property bool fromWarning: false
    readonly property VersionsListView view: versionsView
    signal closeRequested()

    width: showHeader ? 600 : implicitWidth
    padding: showHeader ? 16 : 0
    spacing: 10

    VersionsListView {
        id: versionsView
        appModel: list.appModel
        songID: list.songID
        fromWarning: list.fromWarning
        onCloseRequested: list.closeRequested()
    }

    Column {
        visible: list.showHeader
        width: list.width - 2 * list.padding
        spacing: 2
        Text { text: "VERSIONS IN YOUR LIBRARY"; color: Theme.textTertiary; font.pixelSize: 10; font.weight: Font.Black; font.letterSpacing: 1.2 }
        Text { width: parent.width; text: versionsView.title; color: Theme.text; font.pixelSize: 18; font.weight: Font.Black; elide: Text.ElideRight }
        Text { width: parent.width; text: versionsView.artist; color: Theme.textSecondary; font.pixelSize: 12; elide: Text.ElideRight }
    }

    ListView {
        id: rows
        objectName: "versionRows"
        cacheBuffer: 0 // rows made as they come into view
        width: list.width - 2 * list.padding
        height: Math.min(360, contentHeight)
        clip: true
        spacing: 4
        boundsBehavior: Flickable.StopAtBounds
        model: versionsView.rows
        ScrollBar.vertical: ThemedScrollBar { policy: rows.contentHeight > 360 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        delegate: Rectangle {
            id: row
            required property var modelData
            objectName: "version:" + modelData.id
            width: rows.width
            height: 52
            radius: 10
            color: modelData.isCurrent ? Theme.alpha(Theme.green, 0.08) : "transparent"

            RowCoverView {
                id: cover
                x: 6
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                source: row.modelData.cover
                placeholder: row.modelData.placeholder
            }
            Column {
                anchors.left: cover.right
                anchors.leftMargin: 10
                anchors.right: actions.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 5
                    Text {
                        width: Math.min(implicitWidth, parent.width - markers.width - 5)
                        text: row.modelData.title
                        color: Theme.text
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Row {
                        id: markers
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        Repeater {
                            model: row.modelData.markers
                            delegate: Rectangle {
                                required property string modelData
                                width: tag.implicitWidth + 10
                                height: tag.implicitHeight + 2
                                radius: height / 2
                                color: Theme.alpha(Theme.orange, 0.14)
                                Text { id: tag; anchors.centerIn: parent; text: parent.modelData; color: Theme.orange; font.pixelSize: 10; font.bold: true }
                            }
                        }
                    }
                }
                Row {
                    width: parent.width
                    spacing: 6
                    Text {
                        width: Math.min(implicitWidth, parent.width - (stars.text ? stars.implicitWidth + 6 : 0))
                        text: row.modelData.details
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 11
                        elide: Text.ElideRight
                    }
                    Text { id: stars; text: row.modelData.stars; color: Theme.yellow; font.pixelSize: 11 }
                }
            }
            Row {
                id: actions
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Rectangle {
                    visible: row.modelData.isCurrent
                    anchors.verticalCenter: parent.verticalCenter
                    width: thisOne.implicitWidth + 14
                    height: thisOne.implicitHeight + 4
                    radius: height / 2
                    color: Theme.alpha(Theme.green, 0.14)
                    Text { id: thisOne; anchors.centerIn: parent; text: "This one"; color: Theme.green; font.pixelSize: 11; font.bold: true }
                }
                // The tip shows while the button is disabled too: the box takes the hover,
                // since a disabled button takes none.
                Item {
                    objectName: "versionPlayNextBox"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 26
                    HoverHandler { id: playNextHover }
                    HoverHelp { text: "Play next"; hovered: playNextHover.hovered }
                    AbstractButton {
                        id: playNext
                        objectName: "versionPlayNext"
                        anchors.fill: parent
                        enabled: row.modelData.canPlayNext
                        opacity: enabled ? 1 : 0.35
                        hoverEnabled: true
                        Accessible.name: "Play next"
                        onClicked: versionsView.playNext(row.modelData.id)
                        background: Rectangle { radius: width / 2; color: Theme.alpha("white", playNext.hovered ? 0.14 : 0.08) }
                        contentItem: SymbolIcon { name: "text.line.first.and.arrowtriangle.forward"; size: 11; color: Theme.textSecondary }
                    }
                }
                GlassButton {
                    objectName: "versionInMusic"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Apple Music"
                    symbol: "arrow.up.forward.app"
                    help: "Select this version in Music"
                    onClicked: versionsView.showInMusic(row.modelData.id)
                }
            }
        }
    }
}
