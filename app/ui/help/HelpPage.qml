import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One topic's page: the header, a block per part, "See also". Made anew for each page
// shown; when opened at a heading it scrolls there and outlines that block once.
Item {
    id: helpPage
    property string topic
    property string query: ""
    property string heading: ""
    signal headingShown()
    signal go(string topic)

    // The heading whose block is outlined now; empty for none.
    property string flash: ""

    HelpPageModel {
        id: content
        topic: helpPage.topic
        query: helpPage.query
    }
    readonly property alias pageModel: content
    readonly property alias flickable: flick

    CornerGlow { anchors.fill: parent; tint: content.color }

    Flickable {
        id: flick
        objectName: "pageScroll"
        anchors.fill: parent
        // Below the toolbar band, so the previous and next buttons never lie over the page.
        anchors.topMargin: 48
        contentWidth: width
        contentHeight: column.implicitHeight + 36
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AlwaysOn }
        NumberAnimation on contentY { id: scroller; running: false; duration: 500; easing.type: Easing.OutCubic }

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
                HelpIconTile { icon: content.icon; tint: content.color; size: 48 }
                Column {
                    width: parent.width - 64
                    spacing: 6
                    Text {
                        textFormat: Text.PlainText
                        objectName: "pageTitle"
                        text: content.title
                        color: Theme.text
                        font.pixelSize: 28
                        font.bold: true
                        font.letterSpacing: -0.4
                    }
                    Text {
                        width: parent.width
                        text: content.summary
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 15
                        wrapMode: Text.Wrap
                    }
                }
            }

            Repeater {
                id: blocks
                model: content.parts
                delegate: HelpPartView {
                    required property var modelData
                    objectName: "part:" + modelData.anchor
                    width: column.width
                    part: modelData
                    tint: content.color
                    query: helpPage.query
                    page: content
                    flashing: helpPage.flash !== "" && modelData.heading === helpPage.flash
                }
            }

            Row {
                objectName: "seeAlso"
                visible: content.hasRelated
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "See also"
                    color: Theme.textTertiary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Repeater {
                    model: content.related
                    delegate: GlassButton {
                        required property var modelData
                        objectName: "seeAlso:" + modelData.id
                        text: modelData.title
                        symbol: modelData.icon
                        onClicked: helpPage.go(modelData.id)
                    }
                }
            }
        }
    }

    // The heading flash: a moment after the page shows, scroll its block to the top and
    // outline it; the outline fades after 1.6 seconds.
    Timer {
        id: scrollLater
        interval: 150
        onTriggered: {
            const anchor = content.anchorOf(helpPage.heading)
            for (let i = 0; i < blocks.count; ++i) {
                const block = blocks.itemAt(i)
                if (block && block.objectName === "part:" + anchor) {
                    const target = Math.max(0, Math.min(block.y + column.y - 56, flick.contentHeight - flick.height))
                    scroller.from = flick.contentY
                    scroller.to = target
                    scroller.restart()
                    break
                }
            }
            helpPage.flash = helpPage.heading
            helpPage.headingShown()
            fadeLater.restart()
        }
    }
    Timer {
        id: fadeLater
        interval: 1600
        onTriggered: helpPage.flash = ""
    }
    Component.onCompleted: {
        if (helpPage.heading === "" || content.anchorOf(helpPage.heading) === "")
            helpPage.headingShown()
        else
            scrollLater.start()
    }
}
