import QtQuick
import QtQuick.Layouts
import Tavorin.Ui

// The "Vibe Lookup" tab: every look-up setting, written straight into the settings store,
// this month's Claude usage and its reset, and the model test window.
SettingsPage {
    id: pane
    objectName: "vibeLookupPane"
    required property QtObject appModel
    readonly property var v: vibes.values

    VibeLookupSettingsView { id: vibes; appModel: pane.appModel }

    Row {
        objectName: "keyWarning"
        visible: !vibes.hasKey
        x: 4
        spacing: 6
        SymbolIcon { name: "key"; size: 12; color: Theme.orange; anchors.verticalCenter: parent.verticalCenter }
        Text { text: "No Claude key yet. Add one in Settings \u203A Accounts to look up vibes."; color: Theme.orange; font.pixelSize: 13 }
    }

    SettingsSection {
        title: "Claude"
        footer: "Claude only suggests vibes for songs it knows; \"artist only\" and \"don't know\" give none. Web search adds about 1\u00A2 per search. Sent to Anthropic: title, artist, album, duration and the facts switched on above."
        SettingsMenuPicker {
            objectName: "vibeModel"
            label: "Model"
            items: vibes.modelItems
            selection: pane.v.model
            onChosen: (value) => vibes.set("model", value)
            SettingsButton {
                objectName: "testModels"
                x: -width - 10
                text: "Test Models\u2026"
                help: "Compare Haiku and Sonnet on songs you already tagged: agreement, songs known and cost"
                enabled: vibes.canTestModels
                onClicked: vibes.testModels()
            }
        }
        SettingsPicker {
            objectName: "vibeEffort"
            label: "Effort"
            items: vibes.items("effort")
            selection: pane.v.effort
            onChosen: (value) => vibes.set("effort", value)
        }
        SettingsRow {
            label: "Facts sent with each song"
            Column {
                spacing: 4
                Repeater {
                    model: [{ field: "sendGenreAndYear", title: "Genre and year" },
                            { field: "sendSongTags", title: "Last.fm song tags" },
                            { field: "sendArtistTags", title: "Last.fm artist tags" },
                            { field: "sendPlayCounts", title: "Last.fm listeners and plays" }]
                    delegate: ThemedCheckBox {
                        required property var modelData
                        objectName: modelData.field
                        text: modelData.title
                        textColor: Theme.text
                        textSize: 13
                        checked: pane.v[modelData.field]
                        onToggled: {
                            vibes.set(modelData.field, checked)
                            checked = Qt.binding(() => pane.v[modelData.field])
                        }
                    }
                }
            }
        }
        SettingsMenuPicker {
            objectName: "vibeWebSearch"
            label: "Web search"
            items: vibes.items("webSearch")
            selection: pane.v.webSearch
            onChosen: (value) => vibes.set("webSearch", value)
        }
        SettingsStepper {
            objectName: "maxSearches"
            visible: pane.v.webSearch !== "off"
            label: "Max searches per song"
            number: pane.v.maxSearches
            from: 1; to: 3
            onStepped: (value) => vibes.set("maxSearches", value)
        }
        SettingsStepper {
            objectName: "suggestionsPerSong"
            label: "Suggestions per song"
            number: pane.v.suggestionsPerSong
            from: 1; to: 5
            onStepped: (value) => vibes.set("suggestionsPerSong", value)
        }
        SettingsPicker {
            objectName: "minimumConfidence"
            label: "Minimum confidence"
            items: vibes.items("minimumConfidence")
            selection: pane.v.minimumConfidence
            onChosen: (value) => vibes.set("minimumConfidence", value)
        }
        SettingsRow {
            objectName: "vibeNames"
            label: "Names it may suggest"
            valueText: vibes.namesText
        }
    }

    SettingsSection {
        title: "While playing"
        footer: vibes.whilePlayingFooter
        SettingsSwitch {
            objectName: "lookUpWhilePlaying"
            text: "Look up songs as they play"
            enabled: vibes.hasKey || pane.v.lookUpWhilePlaying
            checked: pane.v.lookUpWhilePlaying
            onToggled: (on) => vibes.set("lookUpWhilePlaying", on)
        }
        SettingsMenuPicker {
            objectName: "whichSongs"
            label: "Which songs"
            items: vibes.items("whichSongs")
            selection: pane.v.whichSongs
            onChosen: (value) => vibes.set("whichSongs", value)
        }
        SettingsPicker {
            label: "How"
            enabled: false
            items: vibes.items("playMode")
            selection: pane.v.playMode
        }
    }

    SettingsSection {
        title: "Adding tags"
        footer: "Off: every suggestion waits for you to accept it. Auto-added vibes are listed in the review window with Undo. Not active yet: comes in a later build."
        SettingsSwitch {
            text: "Add automatically (High confidence, known songs only)"
            enabled: false
            checked: pane.v.autoAdd
        }
        SettingsStepper {
            label: "Max vibes added per song"
            enabled: false
            number: pane.v.autoAddLimit
            from: 1; to: 3
        }
    }

    SettingsSection {
        title: "Spending and sharing"
        footer: "Costs are estimates from Anthropic's token counts; your Anthropic account shows the exact bill. Lookups stop when the cap is reached; nothing is lost. Shared lookups (free results other Tavorin users already paid for) come with the App Store version."
        SettingsPicker {
            objectName: "monthlyCap"
            label: "Monthly spending cap"
            items: vibes.items("monthlyCap")
            selection: pane.v.monthlyCap
            onChosen: (value) => vibes.set("monthlyCap", value)
        }
        SettingsPicker {
            objectName: "confirmOver"
            label: "Ask before any run over"
            items: vibes.items("confirmOver")
            selection: pane.v.confirmOver
            onChosen: (value) => vibes.set("confirmOver", value)
        }
        SettingsRow {
            label: "This month"
            Column {
                objectName: "thisMonth"
                spacing: 2
                Repeater {
                    model: vibes.monthLines
                    delegate: Text {
                        textFormat: Text.PlainText
                        required property string modelData
                        required property int index
                        anchors.right: parent ? parent.right : undefined
                        text: modelData
                        color: index === 1 ? Theme.textTertiary : Theme.textSecondary
                        font.pixelSize: 12
                        font.weight: index === 2 ? Font.Medium : Font.Normal
                    }
                }
            }
        }
        Item {
            width: parent.width
            implicitHeight: Math.max(spendBar.implicitHeight, resetCounter.implicitHeight) + 22
            SpendBar {
                id: spendBar
                objectName: "vibeSpendBar"
                y: 11
                width: Math.min(implicitWidth, parent.width - resetCounter.width - 16)
                appModel: pane.appModel
            }
            SettingsButton {
                id: resetCounter
                objectName: "resetCounter"
                anchors.right: parent.right
                y: 11
                text: "Reset Counter"
                onClicked: vibes.resetMonth()
            }
        }
        SettingsSwitch { text: "Use shared lookups (iCloud)"; enabled: false; checked: pane.v.useShared }
        SettingsSwitch { text: "Share my lookups (iCloud)"; enabled: false; checked: pane.v.shareMine }
    }
}
