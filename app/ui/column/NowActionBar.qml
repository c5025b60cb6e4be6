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

    // The row fits the column: the look-ups keep at least their own widths, and the library
    // area gives way first: "Add to Library" becomes "Add", then the versions count loses
    // its words (its tip still says what it counts).
    readonly property real gap: 6
    readonly property real lookUpsWidth: vibes.implicitWidth + crowd.implicitWidth + year.implicitWidth + 2 * gap
    readonly property real roomForLibrary: width - lookUpsWidth
    readonly property real versionsLong: versions.visible ? versions.chrome + versionsLabel.advanceWidth + 1 + gap : 0
    readonly property real addLong: add.visible ? add.chrome + addLabel.advanceWidth + 1 + gap : 0
    readonly property real addShort: add.visible ? add.chrome + addShortLabel.advanceWidth + 1 + gap : 0
    readonly property bool fullAdd: versionsLong + addLong <= roomForLibrary
    readonly property bool fullVersions: !add.visible || versionsLong + addShort <= roomForLibrary
    readonly property real libraryWidth: (versions.visible ? versions.implicitWidth + gap : 0)
                                         + (add.visible ? add.implicitWidth + gap : 0)
    // The free width beyond the look-ups' own: equal pills where it allows, else each pill
    // its own width and an equal share of what is left.
    readonly property real lookUpMin: Math.max(vibes.implicitWidth, crowd.implicitWidth, year.implicitWidth)
    readonly property real equalWidth: (width - libraryWidth - 2 * gap) / 3
    readonly property real share: Math.max(0, (width - libraryWidth - lookUpsWidth) / 3)
    function lookUpWidth(pill) {
        return equalWidth >= lookUpMin ? equalWidth : pill.implicitWidth + share
    }

    TextMetrics {
        id: addLabel
        font.pixelSize: 12
        font.weight: Font.DemiBold
        text: "Add to Library"
    }
    TextMetrics {
        id: addShortLabel
        font: addLabel.font
        text: bar.view.adding ? "Adding…" : "Add"
    }
    TextMetrics {
        id: versionsLabel
        font: addLabel.font
        text: bar.view.versionsText
    }

    // A look-up pill's menu acts on the song it was opened for, and closes when another
    // song plays.
    SongMenu {
        id: menu
        showing: bar.view.songID
        onChosen: (action) => {
            const win = bar.view.run(action, menu.songID)
            if (win !== "")
                bar.openWindow(win)
        }
    }
    function showMenu(pill, name) {
        menu.songID = bar.view.songID
        menu.show(bar.view.pillMenu(name), pill, 0, pill.height + 4)
    }

    Row {
        spacing: bar.gap
        VersionsPill {
            id: versions
            // As tall as the look-up pills beside it, with the bar's green edge.
            implicitHeight: 26
            fill: Qt.rgba(1, 1, 1, showingVersions ? 0.14 : 0.06)
            textColor: Theme.textSecondary
            borderColor: Theme.alpha(Theme.green, 0.35)
            visible: bar.view.versionsShown
            text: bar.fullVersions ? bar.view.versionsText : String(bar.view.versions.length)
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
            text: bar.view.adding ? "Adding…" : bar.fullAdd ? "Add to Library" : "Add"
            enabled: !bar.view.adding
            opacity: 1
            help: "Add this song to your Music library, then rate and tag it here"
            onClicked: bar.view.run("addToLibrary")
        }
        ActionPill {
            id: vibes
            objectName: "vibesPill"
            width: bar.lookUpWidth(vibes)
            text: "Vibes"
            help: bar.view.vibesHelp
            enabled: bar.view.inLibrary
            borderColor: bar.view.vibesOn ? Theme.alpha(Theme.purple, 0.35) : Qt.rgba(1, 1, 1, 0.08)
            onClicked: bar.view.run("lookUpVibes")
            onMenuRequested: bar.showMenu(vibes, "vibes")
        }
        ActionPill {
            id: crowd
            objectName: "crowdPill"
            width: bar.lookUpWidth(crowd)
            text: "Crowd"
            help: bar.view.crowdHelp
            enabled: bar.view.inLibrary
            borderColor: bar.view.crowdOn ? Theme.alpha(Theme.orange, 0.35) : Qt.rgba(1, 1, 1, 0.08)
            onClicked: bar.view.run("fetchCrowd")
            onMenuRequested: bar.showMenu(crowd, "crowd")
        }
        ActionPill {
            id: year
            objectName: "yearPill"
            width: bar.lookUpWidth(year)
            text: "Year"
            help: bar.view.yearHelp
            enabled: bar.view.inLibrary
            onClicked: bar.view.run("findYear")
            borderColor: bar.view.lacksYear ? Qt.rgba(100 / 255, 210 / 255, 1, 0.35) : Qt.rgba(1, 1, 1, 0.08)
            onMenuRequested: bar.showMenu(year, "year")
        }
    }

    // A dimmed look-up pill takes no pointer at all; over it lies an area of the bar that
    // still opens its menu on a right-click and shows its tip.
    Repeater {
        model: [vibes, crowd, year]
        Item {
            id: catcher
            required property Item modelData
            objectName: modelData.objectName + "Menu"
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            visible: modelData.visible && !modelData.enabled
            HoverHandler { id: catcherHover }
            HoverHelp { text: catcher.modelData.help; hovered: catcherHover.hovered }
            ContextTap { onMenuRequested: catcher.modelData.menuRequested() }
        }
    }
}
