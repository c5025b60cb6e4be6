import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One Up Next row: cover, title, artist with the stars or the crowd's score, and while
// the pointer is over it the play-next, play-now and remove buttons. A right-click opens
// the row's menu.
Item {
    id: row
    required property var modelData
    required property MiniPlayerView view
    readonly property bool hovering: rowHover.hovered
    signal menuRequested(string songID)

    objectName: "miniNext:" + modelData.id
    width: parent ? parent.width : 0
    height: 32

    HoverHandler { id: rowHover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.menuRequested(row.modelData.id)
    }
    Component.onCompleted: view.requestCover(modelData.id)

    Row {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 8
        RowCoverView {
            size: 28
            radius: 4
            source: row.modelData.cover
            placeholder: row.modelData.placeholder
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 36 - (buttons.visible ? buttons.width + 8 : 0)
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.modelData.title
                color: Theme.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                spacing: 4
                width: parent.width
                Text {
                    textFormat: Text.PlainText
                    width: Math.min(implicitWidth, parent.width - extra.implicitWidth - 4)
                    text: row.modelData.artist
                    color: Theme.textSecondary
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
                Text {
                    id: extra
                    textFormat: Text.PlainText
                    objectName: "nextExtra"
                    visible: row.modelData.starsText.length > 0 || row.modelData.crowdText.length > 0
                    text: "\u00B7 " + (row.modelData.starsText.length > 0 ? row.modelData.starsText : row.modelData.crowdText)
                    color: row.modelData.starsText.length > 0 ? Theme.yellow : Theme.alpha(Theme.yellow, 0.55)
                    font.pixelSize: 11
                    HoverHandler {
                        id: crowdHover
                        enabled: row.modelData.crowdText.length > 0
                        cursorShape: Qt.PointingHandCursor
                    }
                    HoverHelp { text: row.modelData.crowdHelp; hovered: crowdHover.hovered }
                    TapHandler {
                        enabled: row.modelData.crowdText.length > 0
                        onTapped: row.view.openCrowdPage(row.modelData.id)
                    }
                }
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        visible: opacity > 0
        opacity: row.hovering ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        Repeater {
            model: (row.modelData.isFirst ? [] : [{ symbol: "arrow.up.to.line", help: "Play next", action: "playNext" }])
                   .concat([{ symbol: "play.fill", help: "Play now", action: "playNow" },
                            { symbol: "xmark", help: "Remove from queue", action: "remove" }])
            delegate: AbstractButton {
                id: hoverButton
                required property var modelData
                objectName: "nextButton:" + modelData.action
                implicitWidth: 18
                implicitHeight: 18
                hoverEnabled: true
                Accessible.name: modelData.help
                onClicked: row.view.perform(modelData.action, row.modelData.id)
                HoverHelp { text: hoverButton.modelData.help; hovered: hoverButton.hovered }
                background: null
                contentItem: SymbolIcon { name: hoverButton.modelData.symbol; size: 11; font.weight: Font.DemiBold; color: Theme.textSecondary }
            }
        }
    }
}
