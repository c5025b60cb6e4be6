import QtQuick
import QtTest
import Tavorin.Ui

// The this-song panel: the header in green or blue, the tag block and its counter, the
// name pills and their click cycle, favourite toggles, and the genre suggestion row.
Item {
    id: root
    width: 1000
    height: 1400

    Component { id: panelComponent; ThisSongPanel { width: 960; appModel: testModel } }
    Component {
        id: genreComponent
        GenreSuggestionRow {
            property int changes: 0
            property int adds: 0
            onChange: changes++
            onAdd: adds++
        }
    }

    TestCase {
        name: "ThisSongPanel"
        when: windowShown

        function init() {
            songs.reset()
            failOnWarning(/.?/)
        }
        function shownPanel() {
            songs.play(0)
            const panel = createTemporaryObject(panelComponent, root)
            panel.view.refresh()
            panel.names.refresh()
            waitForRendering(panel)
            return panel
        }
        // A vibe the shown song does not carry.
        function untaggedVibe(panel) {
            for (const key of fixture.shownKeys("Vibe")) {
                if (testModel.pillStateOf(key) === "off" && findChild(panel, "songPill:" + key))
                    return key
            }
            return ""
        }

        function test_playingSongInGreen() {
            const panel = shownPanel()
            compare(panel.border.color, Theme.alpha(Theme.green, 0.35))
            verify(!findChild(panel, "backToPlaying").visible)
            compare(findChild(panel, "panelArtist").text, testModel.trackByID(songs.songID(0)).artist.toUpperCase())
        }

        // The versions pill: a small plain capsule, brighter while its list is open;
        // Escape closes the list.
        function test_versionsPill() {
            const index = songs.songWithVersions()
            verify(index >= 0, "the demo library holds no song with two versions")
            songs.play(index)
            const panel = createTemporaryObject(panelComponent, root)
            panel.view.refresh()
            waitForRendering(panel)
            const pill = findChild(panel, "panelVersions")
            verify(pill.visible)
            compare(pill.height, 22)
            compare(pill.fill, Qt.rgba(1, 1, 1, 0.04))
            compare(pill.textColor, Theme.textTertiary)
            compare(pill.background.border.color.a, 0)
            mouseClick(pill)
            tryCompare(pill, "showingVersions", true)
            const popup = findChild(pill, "versionsPopup")
            tryCompare(popup, "opened", true)
            compare(pill.fill, Qt.rgba(1, 1, 1, 0.08))
            compare(pill.textColor, Theme.textSecondary)
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
            compare(pill.showingVersions, false)
            compare(pill.fill, Qt.rgba(1, 1, 1, 0.04))
        }

        function test_otherSongInBlue() {
            const panel = shownPanel()
            testModel.selectSong(songs.songID(5))
            tryCompare(panel.view, "isOther", true)
            tryCompare(panel.border, "color", Theme.alpha(Theme.blue, 0.85))
            verify(findChild(panel, "backToPlaying").visible)
            mouseClick(findChild(panel, "backToPlaying"))
            tryCompare(panel.view, "isOther", false)
        }

        function test_pillCycleAndTagBlock() {
            const panel = shownPanel()
            const key = untaggedVibe(panel)
            verify(key !== "")
            const name = testModel.displayName(key)
            mouseClick(findChild(panel, "songPill:" + key))
            tryVerify(() => panel.view.tagBlock.indexOf("+" + name + ";") >= 0)
            compare(findChild(panel, "blockCounter").text, panel.view.tagBlock.length + "/255")
            mouseClick(findChild(panel, "songPill:" + key))
            tryVerify(() => panel.view.tagBlock.indexOf("~" + name + ";") >= 0)
            mouseClick(findChild(panel, "songPill:" + key))
            tryVerify(() => panel.view.tagBlock.indexOf(name + ";") < 0)
            compare(testModel.pillStateOf(key), "off")
        }

        // A long block shows in two lines at the most, broken between its entries; the box
        // holds the whole text to select and copy.
        function test_longTagBlockInTwoLines() {
            const panel = shownPanel()
            const added = []
            for (let i = 0; i < 8; ++i) {
                const key = untaggedVibe(panel)
                if (key === "")
                    break
                added.push(key)
                const before = panel.view.tagBlock
                mouseClick(findChild(panel, "songPill:" + key))
                tryVerify(() => panel.view.tagBlock !== before)
            }
            verify(added.length >= 6)
            const text = findChild(panel, "tagBlock")
            const box = findChild(panel, "tagBlockBox")
            tryCompare(text, "text", panel.view.tagBlock)
            verify(text.lineCount > 2, text.lineCount)
            fuzzyCompare(text.height, 2 * text.contentHeight / text.lineCount, 0.5)
            fuzzyCompare(box.height, text.height + 12, 0.5)
            // Every line starts with an entry: no entry is cut between its mark and its name.
            for (let pos = 0; pos < text.length; ) {
                const r = text.positionToRectangle(pos)
                const next = text.positionAt(0, r.y + r.height * 1.5)
                if (next <= pos)
                    break
                verify(/^[+~!-]|^\[/.test(text.text.substring(next)) || next >= text.length, text.text.substring(next))
                pos = next
            }
            for (const key of added) {
                while (testModel.pillStateOf(key) !== "off") {
                    const before = panel.view.tagBlock
                    mouseClick(findChild(panel, "songPill:" + key))
                    tryVerify(() => panel.view.tagBlock !== before)
                }
            }
        }

        function test_hiddenGenrePill() {
            const panel = shownPanel()
            const song = testModel.trackByID(songs.songID(0))
            const key = song.genre.replace(/[\s-]/g, "").toLowerCase()
            if (fixture.shownKeys("Genre").indexOf(key) >= 0)
                testModel.setShown(key, false)
            panel.names.refresh()
            waitForRendering(panel)
            const pill = findChild(panel, "songPill:" + key)
            verify(pill)
            compare(pill.help, "Hidden in your shown list, but this song has it")
            compare(pill.pillState, PillState.Library)
            testModel.setShown(key, true)
        }

        function test_foldStoresSongScope() {
            const panel = shownPanel()
            mouseClick(findChild(panel, "songHeader:Vibe"))
            tryVerify(() => fixture.setting("collapsedSections") === "song:Vibe")
            mouseClick(findChild(panel, "songHeader:Vibe"))
            tryVerify(() => (fixture.setting("collapsedSections") || "") === "")
        }

        function test_favouriteToggles() {
            const panel = shownPanel()
            const toggles = findChild(panel, "panelFavourites")
            const was = panel.view.favorited
            mouseClick(findChild(toggles, "heartButton"))
            tryCompare(panel.view, "favorited", !was, 3000)
            compare(panel.view.disliked, false)
            mouseClick(findChild(toggles, "dislikeButton"))
            tryCompare(panel.view, "disliked", true, 3000)
            compare(panel.view.favorited, false)
            mouseClick(findChild(toggles, "dislikeButton"))
            tryCompare(panel.view, "disliked", false, 3000)
        }

        function test_originalYearLine() {
            const index = songs.songWithEarlierRelease()
            verify(index >= 0)
            songs.play(index)
            const panel = createTemporaryObject(panelComponent, root)
            panel.view.refresh()
            waitForRendering(panel)
            const song = testModel.trackByID(songs.songID(index))
            const line = findChild(panel, "yearLine")
            verify(line.visible)
            compare(line.releasedText, "Released " + song.year + " \u00B7 first released")
            verify(line.original > 0 && line.original < song.year)
            compare(song.comment.indexOf("[rel: " + line.original + "]") >= 0, true)
        }

        function test_nothingShown() {
            songs.stop()
            const panel = createTemporaryObject(panelComponent, root)
            panel.view.refresh()
            waitForRendering(panel)
            compare(findChild(panel, "panelTitle").text, "Nothing playing")
            compare(findChild(panel, "tagBlock").text, "(no tags)")
            compare(findChild(panel, "blockCounter").text, "9/255")
            verify(!panel.view.pillsEnabled)
        }

        function test_streamedSong() {
            songs.playStreamed()
            const panel = createTemporaryObject(panelComponent, root)
            panel.view.refresh()
            waitForRendering(panel)
            verify(findChild(panel, "streamingNotice").visible)
            verify(!findChild(panel, "crowdRows").visible)
            verify(!findChild(panel, "claudeStrip").visible)
            compare(panel.view.stars, undefined)
        }

        function test_genreSuggestionRow_data() {
            return [
                { tag: "suggestion with Add", ending: "suggest", showAdd: true },
                { tag: "suggestion without Add", ending: "suggest", showAdd: false },
            ]
        }
        function test_genreSuggestionRow(data) {
            const row = createTemporaryObject(genreComponent, root, {
                info: { official: "Alternative", ending: data.ending, songGenre: "Pop", genre: "Indie", key: "indie",
                        weak: false, sureness: "(60%)", showAdd: data.showAdd,
                        changeHelp: "Set this song's genre to Indie, replacing Pop (Ctrl+Z undoes)",
                        addHelp: "Keep Pop and also tag the song Indie (Ctrl+Z undoes)" } })
            waitForRendering(row)
            mouseClick(findChild(row, "changeGenre"))
            compare(row.changes, 1)
            compare(findChild(row, "addGenre").visible, data.showAdd)
            if (data.showAdd) {
                mouseClick(findChild(row, "addGenre"))
                compare(row.adds, 1)
            }
        }
    }
}
