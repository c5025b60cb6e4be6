import QtQuick
import Tavorin.Ui

// The "Mini Player" tab: what the mini player shows and how its window behaves, bound to
// the preferences the mini player reads, so an open mini player follows at once.
SettingsPage {
    id: pane
    objectName: "miniPlayerPane"
    readonly property MiniPlayerSettings prefs: MiniPlayerSettings

    SettingsSection {
        title: "What it shows"
        SettingsSwitch {
            objectName: "miniShowsTransport"
            text: "Show transport (play controls and progress)"
            checked: pane.prefs.showsTransport
            onToggled: (on) => pane.prefs.showsTransport = on
        }
        SettingsSwitch {
            objectName: "miniShowsTags"
            text: "Show tags (the song's tags, suggestions and + menus)"
            checked: pane.prefs.showsTags
            onToggled: (on) => pane.prefs.showsTags = on
        }
        SettingsPicker {
            objectName: "miniNextCount"
            label: "Up Next songs listed"
            items: pane.prefs.nextCountItems
            selection: pane.prefs.nextCountChoice
            onChosen: (value) => pane.prefs.nextCountChoice = value
        }
    }

    SettingsSection {
        title: "Window"
        footer: pane.prefs.windowFooter
        SettingsPicker {
            objectName: "miniSwitches"
            label: "When it opens"
            items: pane.prefs.switchItems
            selection: pane.prefs.switches
            onChosen: (value) => pane.prefs.switches = value
        }
        SettingsSwitch {
            objectName: "miniOnTop"
            text: "Keep on top of other windows"
            checked: pane.prefs.onTop
            onToggled: (on) => pane.prefs.onTop = on
        }
        SettingsPicker {
            objectName: "miniOpacity"
            label: "Opacity"
            items: pane.prefs.opacityItems
            selection: pane.prefs.opacityChoice
            onChosen: (value) => pane.prefs.opacityChoice = value
        }
    }
}
