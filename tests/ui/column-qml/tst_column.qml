import QtQuick
import QtTest
import Tavorin.Ui

// The now-playing column while a list plays: title block, rating row, action bar, the
// Up Next header and banner, rows with hover buttons, menus and drag reorder, the
// streamed-song row.
Item {
    id: root
    width: 420
    height: 1100

    Component { id: columnComponent; NowPlayingColumn { width: 310; height: 1080; appModel: testModel } }

    TestCase {
        name: "NowPlayingColumn"
        when: windowShown

        function init() {
            songs.reset()
            failOnWarning(/.?/)
        }
        function playingList() {
            songs.play(0)
            songs.queue(1, 6)
            const column = createTemporaryObject(columnComponent, root)
            column.view.refresh()
            column.upNext.view.refresh()
            waitForRendering(column)
            return column
        }

        function test_titleBlockAndRatingRow() {
            const column = playingList()
            const song = testModel.trackByID(songs.songID(0))
            compare(findChild(column, "songTitle").text, song.title)
            const parts = [song.album, song.year > 0 ? String(song.year) : "", song.genre].filter(p => p !== "")
            compare(findChild(column, "details").text, parts.join(" \u00B7 "))
            compare(findChild(column, "columnStars").stars, song.stars)
            verify(findChild(column, "columnFavourites").visible)
            verify(!findChild(column, "streamedRow").visible)
            verify(findChild(column, "guruStar").visible)
        }

        function test_nothingPlaying() {
            songs.stop()
            const column = createTemporaryObject(columnComponent, root)
            column.view.refresh()
            waitForRendering(column)
            verify(findChild(column, "nothingPlaying").visible)
            verify(!findChild(column, "columnFavourites").visible)
            verify(!findChild(column, "guruStar").visible)
            verify(!findChild(column, "actionBar").visible)
            compare(findChild(column, "columnStars").stars, undefined)
        }

        function test_headerAndBanner() {
            const column = playingList()
            const view = column.upNext.view
            const count = songs.upNextIDs().length
            verify(findChild(column, "summary").text.startsWith(count + " songs \u00B7 "))
            // Songs put in front are an edit that starts after the playing song.
            tryCompare(findChild(column, "bannerText"), "text", "Your edits start after this song")
            compare(findChild(column, "bannerButton").text, "Play now")
        }

        function test_hoverButtons() {
            const column = playingList()
            const ids = songs.upNextIDs()
            const first = findChild(column, "row:" + ids[0])
            const second = findChild(column, "row:" + ids[1])
            mouseMove(first, first.width / 2, first.height / 2)
            tryCompare(first, "hovering", true)
            tryVerify(() => findChild(first, "removeButton").visible)
            verify(!findChild(first, "playNextButton").visible)
            mouseMove(second, second.width / 2, second.height / 2)
            tryCompare(second, "hovering", true)
            const playNext = findChild(second, "playNextButton")
            tryVerify(() => playNext.visible)
            wait(200) // the fade in
            mouseClick(playNext)
            tryCompare(songs.upNextIDs(), "0", ids[1])
        }

        function test_removeButton() {
            const column = playingList()
            const ids = songs.upNextIDs()
            const row = findChild(column, "row:" + ids[2])
            mouseMove(row, row.width / 2, row.height / 2)
            tryCompare(row, "hovering", true)
            tryVerify(() => findChild(row, "removeButton").visible)
            wait(200) // the fade in
            mouseClick(findChild(row, "removeButton"))
            tryVerify(() => songs.upNextIDs().indexOf(ids[2]) < 0)
        }

        function test_rowMenu_data() {
            return [
                { tag: "first row", row: 0, playNext: false },
                { tag: "second row", row: 1, playNext: true },
            ]
        }
        function test_rowMenu(data) {
            const column = playingList()
            const row = findChild(column, "row:" + songs.upNextIDs()[data.row])
            mouseClick(row, 60, row.height / 2, Qt.RightButton)
            const menu = column.upNext.menu
            tryCompare(menu, "opened", true)
            compare(menuItem(menu, "menu:playNext").enabled, data.playNext)
            verify(menuItem(menu, "menu:remove").enabled)
            verify(!menuItem(menu, "menu:skip"))
            menu.close()
        }

        function menuItem(menu, name) {
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).objectName === name)
                    return menu.itemAt(i)
            }
            return null
        }

        function test_dragReorder() {
            const column = playingList()
            const ids = songs.upNextIDs()
            const row = findChild(column, "row:" + ids[0])
            // The dragged row follows the pointer: points are taken in the column's terms.
            const start = row.mapToItem(column, row.width / 2, 20)
            mousePress(column, start.x, start.y)
            for (let dy = 5; dy <= 112; dy += 7)
                mouseMove(column, start.x, start.y + dy)
            mouseRelease(column, start.x, start.y + 112)
            tryCompare(songs.upNextIDs(), "2", ids[0])
            compare(songs.upNextIDs()[0], ids[1])
        }

        function test_selectAndBack() {
            const column = playingList()
            const ids = songs.upNextIDs()
            const row = findChild(column, "row:" + ids[1])
            mouseClick(row)
            tryCompare(testModel, "selectedID", ids[1])
            tryCompare(row, "selected", true)
            mouseClick(findChild(column, "playingRow"))
            tryCompare(testModel, "selectedID", "")
        }

        function test_actionBar() {
            const column = playingList()
            const versions = findChild(column, "versionsPill")
            verify(versions.visible)
            verify(/^\d+ versions?$/.test(versions.text))
            // The bar's own pill look: as tall as the look-ups, 6 % white, a green edge.
            compare(versions.height, 26)
            compare(versions.fill, Qt.rgba(1, 1, 1, 0.06))
            compare(versions.background.border.color, Theme.alpha(Theme.green, 0.35))
            compare(findChild(column, "vibesPill").enabled, true)
            compare(findChild(column, "vibesPill").help, "Look Up Vibes with Claude")
            verify(!findChild(column, "addPill").visible)
        }

        function test_streamedSong() {
            songs.playStreamed()
            const column = createTemporaryObject(columnComponent, root)
            column.view.refresh()
            waitForRendering(column)
            verify(findChild(column, "streamedRow").visible)
            compare(findChild(column, "streamedLabel").text, "Not in your library")
            verify(!findChild(column, "columnFavourites").visible)
            verify(findChild(column, "addPill").visible)
            const vibes = findChild(column, "vibesPill")
            verify(!vibes.enabled)
            compare(vibes.opacity, 0.4)
            compare(vibes.help, "Look Up Vibes with Claude \u00B7 add the song to your library first")
        }
    }
}
