import QtQuick
import QtQuick.Layouts
import Tavorin.Ui

// The "Background" tab: the main window's backdrop and the dimming behind tool windows,
// bound to the same shared settings the backdrop, its menu and the dimming read.
SettingsPage {
    id: pane
    objectName: "backgroundPane"
    readonly property BackdropSettings backdrop: BackdropSettings
    readonly property var steps: (labels) => [
        { value: -1, label: labels[0] }, { value: 0, label: "Normal" }, { value: 1, label: labels[1] }
    ]

    SettingsSection {
        title: "What it shows"
        SettingsSwitch {
            objectName: "backgroundShowsColours"
            text: "Colours from the song's artwork"
            checked: pane.backdrop.showsColours
            onToggled: (on) => pane.backdrop.showsColours = on
        }
        SettingsSwitch {
            objectName: "backgroundShowsTitle"
            text: "Song title and artist"
            checked: pane.backdrop.showsTitle
            onToggled: (on) => pane.backdrop.showsTitle = on
        }
        SettingsSwitch {
            objectName: "backgroundShowsYear"
            text: "Year (original when known)"
            checked: pane.backdrop.showsYear
            onToggled: (on) => pane.backdrop.showsYear = on
        }
    }

    Column {
        width: parent.width
        spacing: 10
        SettingsSection {
            title: "Look"
            SettingsSwitch {
                objectName: "animateBackground"
                text: "Animate (still while paused, or with Reduce Motion)"
                checked: pane.backdrop.animate
                onToggled: (on) => pane.backdrop.animate = on
            }
            SettingsPicker {
                objectName: "backgroundSpeed"
                label: "Speed"
                enabled: pane.backdrop.animate
                items: pane.steps(["Slower", "Faster"])
                selection: pane.backdrop.speedChoice
                onChosen: (value) => pane.backdrop.speedStep = value
            }
            SettingsPicker {
                objectName: "backgroundStrength"
                label: "Strength"
                items: pane.steps(["Fainter", "Brighter"])
                selection: pane.backdrop.strengthChoice
                onChosen: (value) => pane.backdrop.strengthStep = value
            }
            SettingsPicker {
                objectName: "backgroundTitleSize"
                label: "Title size"
                enabled: pane.backdrop.showsTitle || pane.backdrop.showsYear
                items: pane.steps(["Smaller", "Bigger"])
                selection: pane.backdrop.sizeChoice
                onChosen: (value) => pane.backdrop.sizeStep = value
            }
        }
        RowLayout {
            x: 4
            width: parent.width - 8
            spacing: 16
            Text {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: "Shown in the space between This song and What to play. Right-click that space for the same options."
                color: Theme.textTertiary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
            SettingsButton {
                objectName: "resetBackground"
                Layout.alignment: Qt.AlignTop
                text: "Reset to Default"
                enabled: !pane.backdrop.isDefault
                onClicked: pane.backdrop.resetToDefault()
            }
        }
    }

    SettingsSection {
        title: "Tool windows"
        footer: "While Settings, Look Up Vibes, Test Vibe Lookup or Fetch Crowd Rating & Tags is in front, the main window dims so your eye goes there. Click it to bring it back."
        SettingsPicker {
            objectName: "focusDimLevel"
            label: "Dim main window"
            items: [{ value: 0, label: "Off" }, { value: 1, label: "Low" }, { value: 2, label: "Medium" }, { value: 3, label: "High" }]
            selection: FocusDim.level
            onChosen: (value) => FocusDim.level = value
        }
    }
}
