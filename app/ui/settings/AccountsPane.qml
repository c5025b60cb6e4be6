import QtQuick
import QtQuick.Layouts
import Tavorin.Ui

// The "Accounts" tab: the Last.fm and Claude keys (shown by their last four characters
// only), set up and changed in their key sheets shown over the Settings window, removed
// through the keyring, and crowd look-ups as songs play.
SettingsPage {
    id: pane
    objectName: "accountsPane"
    required property QtObject appModel

    AccountsSettings { id: accounts; appModel: pane.appModel }
    // The keys as the keyring holds them now (the window showing the pane reopened).
    function reread() { accounts.reload() }

    SettingsSection {
        title: "Last.fm"
        footer: "Free. Used for crowd ratings and similar songs (Library \u203A Fetch Crowd Rating & Tags\u2026). As songs play: the playing song and the next 3 without crowd data; only Tavorin's own store changes, never Music. The Crowd pill's outline shows when it's on."
        SettingsSwitch {
            objectName: "crowdAsSongsPlay"
            text: "Fetch crowd data as songs play"
            checked: accounts.crowdOn
            onToggled: (on) => accounts.crowdOn = on
        }
        SettingsRow {
            objectName: "lastFMStatus"
            label: "Status"
            valueText: accounts.lastFMStatus
            valueColor: accounts.lastFMStored ? Theme.green : accounts.lastFMLocked ? Theme.orange : Theme.textTertiary
        }
        Item {
            width: parent.width
            implicitHeight: lastFMColumn.implicitHeight + 22
            Column {
                id: lastFMColumn
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 6
                RowLayout {
                    width: parent.width
                    spacing: 10
                    SettingsButton {
                        objectName: "setUpLastFM"
                        text: accounts.lastFMButton
                        enabled: !accounts.busy
                        onClicked: accounts.setUpLastFM()
                    }
                    SettingsButton {
                        objectName: "removeLastFM"
                        visible: accounts.lastFMStored
                        text: "Remove Key"
                        destructive: true
                        enabled: !accounts.busy
                        onClicked: accounts.removeLastFM()
                    }
                    Item { Layout.fillWidth: true }
                    LastFMLink { text: "Crowd ratings, tags and similar songs: Last.fm"; size: 12 }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "lastFMError"
                    visible: text.length > 0
                    width: parent.width
                    text: accounts.lastFMError
                    color: Theme.red
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    SettingsSection {
        title: "Claude (Anthropic)"
        footer: "Optional, your own key and account; usage is billed by Anthropic, typically a fraction of a cent per song. Used to suggest vibes (Settings \u203A Vibe Lookup) and later for Guru Discover. Only song details are sent to Anthropic (title, artist, album and the facts chosen in Vibe Lookup), never your ratings or listening history."
        SettingsRow {
            objectName: "claudeStatus"
            label: "Status"
            valueText: accounts.claudeStatus
            valueColor: accounts.claudeStored ? Theme.green : accounts.claudeLocked ? Theme.orange : Theme.textTertiary
        }
        Item {
            width: parent.width
            implicitHeight: claudeColumn.implicitHeight + 22
            Column {
                id: claudeColumn
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 6
                Row {
                    spacing: 10
                    SettingsButton {
                        objectName: "setUpClaude"
                        text: accounts.claudeButton
                        enabled: !accounts.busy
                        onClicked: accounts.setUpClaude()
                    }
                    SettingsButton {
                        objectName: "removeClaude"
                        visible: accounts.claudeStored
                        text: "Remove Key"
                        destructive: true
                        enabled: !accounts.busy
                        onClicked: accounts.removeClaude()
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "claudeError"
                    visible: text.length > 0
                    width: parent.width
                    text: accounts.claudeError
                    color: Theme.red
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    LastFmKeyDialog {
        appModel: pane.appModel
        shown: accounts.showingLastFM
        onDismissed: accounts.lastFMSheetClosed()
    }
    ClaudeKeyDialog {
        appModel: pane.appModel
        shown: accounts.showingClaude
        onDismissed: accounts.claudeSheetClosed()
    }

    Row {
        x: 4
        spacing: 6
        SymbolIcon { name: "lock"; size: 12; color: Theme.textTertiary; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: "Keys are stored in your keyring only, never in a file."
            color: Theme.textTertiary
            font.pixelSize: 12
        }
    }
}
