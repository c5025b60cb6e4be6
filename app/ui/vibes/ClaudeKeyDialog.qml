import QtQuick
import Tavorin.Ui

// The Claude key sheet: why a key, four steps to an Anthropic key, the pasted key checked
// with Anthropic and kept in the keyring, and one status line.
KeySheetDialog {
    objectName: "claudeKey"
    sheetType: Component { ClaudeKeySheet {} }
    icon: "wand.and.sparkles"
    accent: VibeGradient {}
    glow: Theme.purple
    title: "Claude API Key"
    subtitle: "Optional · pay as you go · about five minutes"
    intro: "Tavorin asks Claude to **suggest vibes** for your songs (Look Up Vibes, and as songs play). You use your own Anthropic account: a lookup costs a fraction of a cent, so a few dollars of credit lasts for thousands of songs. Everything else in Tavorin works without it."
    footnote: "The key is kept in your system keyring only, never in a file. Only song details go to Anthropic (title, artist, album and the facts chosen in Settings › Vibe Lookup), never your ratings or listening history. Tavorin's own monthly cap is in Settings › Vibe Lookup."
}
