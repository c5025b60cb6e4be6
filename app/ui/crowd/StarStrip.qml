import QtQuick
import Tavorin.Ui

// Five stars on one line: the first `stars` in yellow, the rest dim.
Row {
    id: strip
    property int stars: 0
    readonly property int filled: Math.max(0, Math.min(5, stars))

    Accessible.name: filled + " stars"
    Text {
        textFormat: Text.PlainText
        text: "★".repeat(strip.filled)
        color: Theme.yellow
        font.pixelSize: 11
        font.letterSpacing: 0.5
    }
    Text {
        textFormat: Text.PlainText
        text: "★".repeat(5 - strip.filled)
        color: Theme.alpha("white", 0.16)
        font.pixelSize: 11
        font.letterSpacing: 0.5
    }
}
