import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The row under the playing song: the versions pill and Add to Library, then the Vibes,
// Crowd and Year look-ups, which share the free width. Their menus offer the album, the
// look-up as songs play and the window for many songs.
Item {
    id: bar
    required property NowPlayingView view
    signal openWindow(string id)

    objectName: "actionBar"
    visible: view.hasSong
    implicitHeight: view.hasSong ? 26 : 0

    readonly property real libraryWidth: (versions.visible ? versions.implicitWidth + 6 : 0)
                                         + (add.visible ? add.implicitWidth + 6 : 0)
    readonly property real pillWidth: Math.max(lookUpMin, (width - libraryWidth - 12) / 3)
    readonly property real lookUpMin: Math.max(vibes.implicitWidth, crowd.implicitWidth, year.implicitWidth)
    readonly property real addRoom: width - (versions.visible ? versions.implicitWidth + 6 : 0) - 3 * (lookUpMin + 6)

    TextMetrics {
        id: addLabel
        font.pixelSize: 12
        font.weight: Font.DemiBold
        text: "Add to Library"
    }

    SongMenu {
        id: menu
        onChosen: (action) => {
            const win = bar.view.run(action)
            if (win !== "")
                bar.openWindow(win)
        }
    }

    Row {
        spacing: 6
        VersionsPill {
            id: versions
            // As tall as the look-up pills beside it, with the bar's green edge.
            implicitHeight: 26
            fill: Qt.rgba(1, 1, 1, showingVersions ? 0.14 : 0.06)
            textColor: Theme.textSecondary
            borderColor: Theme.alpha(Theme.green, 0.35)
            visible: bar.view.versionsShown
            text: bar.view.versionsText
            help: bar.view.versionsHelp
            appModel: bar.view.appModel
            songID: bar.view.appModel ? (bar.view.appModel.nowPlaying.id ?? "") : ""
        }
        ActionPill {
            id: add
            objectName: "addPill"
            visible: bar.view.streamed
            greenFill: true
            textColor: Theme.text
            borderColor: Theme.alpha(Theme.green, 0.45)
            busy: bar.view.adding
            symbol: "plus"
            // "Add" when the full label does not fit beside the look-up pills.
            text: bar.view.adding ? "Adding…" : bar.addRoom >= addLabel.advanceWidth + 36 ? "Add to Library" : "Add"
            enabled: !bar.view.adding
            opacity: 1
            help: "Add this song to your Music library, then rate and tag it here"
            onClicked: bar.view.run("addToLibrary")
        }
        ActionPill {
            id: vibes
            objectName: "vibesPill"
            width: bar.pillWidth
            text: "Vibes"
            help: bar.view.vibesHelp
            enabled: bar.view.inLibrary
            borderColor: bar.view.vibesOn ? Theme.alpha(Theme.purple, 0.35) : Qt.rgba(1, 1, 1, 0.08)
            onClicked: bar.view.run("lookUpVibes")
            onMenuRequested: menu.show(bar.view.pillMenu("vibes"), vibes, 0, vibes.height + 4)
        }
        ActionPill {
            id: crowd
            objectName: "crowdPill"
            width: bar.pillWidth
            text: "Crowd"
            help: bar.view.crowdHelp
            enabled: bar.view.inLibrary
            borderColor: bar.view.crowdOn ? Theme.alpha(Theme.orange, 0.35) : Qt.rgba(1, 1, 1, 0.08)
            onClicked: bar.view.run("fetchCrowd")
            onMenuRequested: menu.show(bar.view.pillMenu("crowd"), crowd, 0, crowd.height + 4)
        }
        ActionPill {
            id: year
            objectName: "yearPill"
            width: bar.pillWidth
            text: "Year"
            help: bar.view.yearHelp
            enabled: bar.view.inLibrary
            onClicked: bar.view.run("findYear")
            borderColor: bar.view.lacksYear ? Qt.rgba(100 / 255, 210 / 255, 1, 0.35) : Qt.rgba(1, 1, 1, 0.08)
            onMenuRequested: menu.show(bar.view.pillMenu("year"), year, 0, year.height + 4)
        }
    }
}
