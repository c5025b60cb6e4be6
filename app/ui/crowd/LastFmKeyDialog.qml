import QtQuick
import Tavorin.Ui

// The Last.fm key sheet: why a key, four steps to a free one, the pasted key checked with
// Last.fm and kept in the keyring, and one status line.
KeySheetDialog {
    objectName: "lastFMKey"
    sheetType: Component { LastFmKeySheet {} }
    icon: "person.3.fill"
    accent: AccentGradient {}
    glow: Theme.orange
    ink: Qt.rgba(28 / 255, 20 / 255, 4 / 255, 1)
    title: "Last.fm API Key"
    subtitle: "Optional · free · about two minutes"
    intro: "Tavorin uses Last.fm for **crowd ratings** and **vibes** (Library › Fetch Crowd Rating & Tags…). Last.fm asks each user for their own free key. Everything else in Tavorin works without one."
    footnote: "The key is kept in your system keyring only, never in a file. Last.fm's own terms apply to its data."
}
