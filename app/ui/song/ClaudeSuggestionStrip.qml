import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One line about Claude's vibe suggestions for the shown song: the wand (look-up as
// songs play), then the look-up in progress, the open suggestions or a status line.
Item {
    id: strip
    required property QtObject appModel
    readonly property alias view: claude
    signal openWindow(string id)

    objectName: "claudeStrip"
    visible: claude.shown
    implicitHeight: claude.mode === "suggestions" ? Math.max(26, pills.implicitHeight) : 26

    ClaudeStripView {
        id: claude
        appModel: strip.appModel
    }
    // The menu acts on the song it was opened for, and closes when another song shows.
    SongMenu {
        id: menu
        showing: claude.songID
        onChosen: (action) => strip.act(action, menu.songID)
    }
    function act(action, songID) {
        const win = claude.run(action, songID)
        if (win !== "")
            strip.openWindow(win)
    }

    Row {
        id: controls
        spacing: 4
        height: 26
        AbstractButton {
            id: wand
            objectName: "wand"
            width: 24
            height: 26
            hoverEnabled: true
            onClicked: claude.toggleOn()
            HoverHelp { text: claude.wandHelp; hovered: wand.hovered }
            background: null
            contentItem: SymbolIcon {
                name: "wand.and.sparkles"
                size: 17
                font.weight: Font.DemiBold
                color: claude.on ? Theme.purple : Theme.textTertiary
                opacity: claude.on ? 1 : 0.6
            }
        }
        Text {
            visible: claude.mode === "suggestions"
            anchors.verticalCenter: parent.verticalCenter
            text: "Claude"
            color: Theme.textSecondary
            font.pixelSize: 12
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (point) => {
                if (!PopupGuard.covered(controls)) {
                    menu.songID = claude.songID
                    menu.show(claude.menu, controls, point.position.x, point.position.y)
                }
            }
        }
    }

    Row {
        visible: claude.mode === "progress"
        anchors.left: controls.right
        anchors.leftMargin: 6
        height: 26
        spacing: 6
        ThemedBusyIndicator { running: parent.visible; width: 14; height: 14; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Claude is looking up this song…"
            color: Theme.textSecondary
            font.pixelSize: 12
        }
    }

    FlowLayout {
        id: pills
        visible: claude.mode === "suggestions"
        anchors.left: controls.right
        anchors.leftMargin: 6
        width: strip.width - x
        spacing: 6
        lineSpacing: 6
        Repeater {
            model: claude.suggestions
            VibeSuggestionPill {
                required property var modelData
                objectName: "suggestion:" + modelData.key
                suggestion: modelData
                onAccepted: claude.accept(modelData.key)
                onRejected: claude.reject(modelData.name)
            }
        }
        PlainButton {
            objectName: "acceptAll"
            visible: claude.suggestions.length >= 2
            leftPadding: 4
            topPadding: 4
            text: "Accept All"
            size: 12
            help: "Add all of Claude's suggestions to this song's tags (Ctrl+Z undoes)"
            onClicked: claude.acceptAll()
        }
    }

    Row {
        id: statusRow
        visible: claude.mode === "status"
        anchors.left: controls.right
        anchors.leftMargin: 6
        height: 26
        spacing: 6
        readonly property real buttonsWidth: statusButtons.implicitWidth + 6
        StatusLine {
            objectName: "claudeStatus"
            anchors.verticalCenter: parent.verticalCenter
            room: strip.width - statusRow.x - statusRow.buttonsWidth
            text: claude.statusText
            color: claude.statusTone === "orange" ? Theme.orange : Theme.textTertiary
        }
        Row {
            id: statusButtons
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Repeater {
                model: claude.buttons
                PlainButton {
                    required property var modelData
                    objectName: "claudeButton:" + modelData.action
                    text: modelData.text
                    size: 12
                    onClicked: strip.act(modelData.action, claude.songID)
                }
            }
        }
    }
}
