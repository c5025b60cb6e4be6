import QtQuick
import QtQuick.Layouts
import Tavorin.Ui

// The "Library" tab: backups, recently heard songs, changes made in Music, the crowd and
// original-year defaults and Guru, with the Song IDs, low-rated artists and feature usage
// sections. Every control writes the preference its reader uses, at once.
SettingsPage {
    id: pane
    objectName: "libraryPane"
    required property QtObject appModel

    LibrarySettings { id: library; appModel: pane.appModel }
    // The page lives as long as the window: it reads the last backup again whenever it
    // shows, so a backup made meanwhile (menu, automatic) is there.
    onVisibleChanged: if (visible) library.rereadLastBackup()
    Connections {
        target: pane.Window.window
        function onVisibleChanged() { if (pane.Window.window.visible) library.rereadLastBackup() }
    }

    SettingsSection {
        title: "Backups"
        footer: "A backup saves every song's rating, favourite and Comments to a file. Automatic backups run at launch when due and keep the newest 5."
        SettingsRow {
            objectName: "lastBackup"
            label: "Last backup"
            valueText: library.lastBackupText
            valueColor: library.hasLastBackup ? Theme.textSecondary : Theme.textTertiary
        }
        SettingsPicker {
            objectName: "autoBackup"
            label: "Back up automatically"
            items: library.autoBackupItems
            selection: library.autoBackup
            onChosen: (value) => library.autoBackup = value
        }
        Item {
            width: parent.width
            implicitHeight: 52
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                SettingsButton {
                    objectName: "backUpNow"
                    text: library.backUpTitle
                    enabled: !library.backingUp
                    onClicked: library.backUpNow()
                }
                SettingsButton {
                    objectName: "showBackups"
                    text: "Show in Folder"
                    onClicked: library.showInFolder()
                }
            }
        }
    }

    SettingsSection {
        title: "Up Next"
        footer: "Songs played or skipped within this time, in Tavorin or in Music on any of your devices, go to the back of the queue: they play only when nothing fresher matches. Off: only songs played since Tavorin opened."
        SettingsPicker {
            objectName: "recentlyHeardHours"
            label: "Recently heard"
            items: library.recentHoursItems
            selection: library.recentHours
            onChosen: (value) => library.recentHours = value
        }
    }

    SettingsSection {
        title: "Changes made in Music"
        footer: "When you switch back to Tavorin and at each song change. Rescan Library (Ctrl+R) still re-reads everything."
        SettingsSwitch {
            objectName: "pickUpMusicChanges"
            text: "Pick up ratings, favourites and Comments changed in Music"
            checked: library.pickUpChanges
            onToggled: (on) => library.pickUpChanges = on
        }
    }

    SettingsSection {
        title: "Crowd data"
        footer: "Off: rate later with Library \u203A Review Crowd Ratings\u2026."
        SettingsSwitch {
            objectName: "researchIncludesApple"
            text: "Include Apple genre (slower: about 20 albums a minute)"
            checked: library.includeApple
            onToggled: (on) => library.includeApple = on
        }
        SettingsPicker {
            objectName: "crowdDefaultBatch"
            label: "Default batch"
            items: library.batchItems
            selection: library.batch
            onChosen: (value) => library.batch = value
        }
        SettingsSwitch {
            objectName: "crowdShowsRatingTable"
            text: "Show the rating table after a lookup"
            checked: library.ratingTable
            onToggled: (on) => library.ratingTable = on
        }
    }

    SongIDsSection { appModel: pane.appModel }

    SettingsSection {
        title: "Original years"
        footer: "Off: every match waits for you in the review table."
        SettingsSwitch {
            objectName: "yearsAutoSave"
            text: "Save sure matches straight away"
            checked: library.yearsAutoSave
            onToggled: (on) => library.yearsAutoSave = on
        }
    }

    SettingsSection {
        title: "Guru Discover"
        footer: "Button off: Guru Discover is still on the artwork's right-click menu. Search off: a new song dims the list until you click Discover or Keep This List."
        SettingsSwitch {
            objectName: "showsGuruButton"
            text: "Show the Guru button on the artwork"
            checked: library.showsGuruButton
            onToggled: (on) => library.showsGuruButton = on
        }
        SettingsSwitch {
            objectName: "guruAutoDiscover"
            text: "Search as soon as a new song is sent to Guru"
            checked: library.guruAutoDiscover
            onToggled: (on) => library.guruAutoDiscover = on
        }
    }

    GuruLowRatedSection { appModel: pane.appModel }

    FeatureUsageSection {}
}
