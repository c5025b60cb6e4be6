import QtQuick
import QtTest
import Tavorin.Ui

// Sheet header, glass button, artwork placeholder, stat chip and the Last.fm link.
Item {
    id: root
    width: 600
    height: 300

    Component { id: header; SheetHeader { icon: "square.grid.3x2.fill"; title: "Genres" } }
    Component { id: glass; GlassButton { text: "Done" } }
    Component { id: placeholder; ArtworkPlaceholder { width: 38; height: 38 } }
    Component { id: statChip; StatChip { text: "12 shown" } }
    Component { id: link; LastFMLink { text: "Last.fm" } }

    TestCase {
        name: "SheetParts"
        when: windowShown

        function init() { failOnWarning(/.?/) }

        function test_headerSubtitle_data() {
            return [
                { tag: "title only", subtitle: "", shown: false },
                { tag: "with subtitle", subtitle: "Tick what shows in both panels.", shown: true },
            ]
        }
        function test_headerSubtitle(data) {
            const h = createTemporaryObject(header, root, { subtitle: data.subtitle })
            const texts = h.children[1].children
            compare(texts[0].text, "Genres")
            compare(texts[1].visible, data.shown)
        }

        function test_glassButton_data() {
            return [
                { tag: "enabled", enabled: true, opacity: 1 },
                { tag: "disabled", enabled: false, opacity: 0.45 },
            ]
        }
        function test_glassButton(data) {
            const b = createTemporaryObject(glass, root, { enabled: data.enabled })
            compare(b.opacity, data.opacity)
            mousePress(b)
            compare(b.background.color, Theme.alpha("white", data.enabled ? 0.14 : 0.08))
            mouseRelease(b)
        }

        function test_placeholderInitials() {
            const p = createTemporaryObject(placeholder, root, { text: "hip-hop/rap" })
            compare(p.initials, "HH")
        }

        function test_statChipSizes_data() {
            return [
                { tag: "small", large: false, hpad: 16, vpad: 8 },
                { tag: "large", large: true, hpad: 26, vpad: 14 },
            ]
        }
        function test_statChipSizes(data) {
            const c = createTemporaryObject(statChip, root, { large: data.large })
            const label = c.children[1]
            compare(c.implicitWidth - label.implicitWidth, data.hpad)
            compare(label.font.pixelSize, data.large ? 14 : 11)
        }

        function test_lastFmLinkHelp() {
            const l = createTemporaryObject(link, root)
            compare(l.hasPage, false)
            compare(LastFmLink.help(l.hasPage), "Data from Last.fm: open last.fm")
        }
    }
}
