import QtQuick
import Tavorin.Ui

// One line of text whose digits all take the width of the widest digit, for a time that
// counts ("3:08 / 4:20", "In 2:13"): its width stays while the digits change, and each
// digit keeps its place. The interface font's own digits differ in width, and Qt here
// offers no way to ask the font for its fixed-width ones, so each digit is centred in a
// cell as wide as the widest digit and the text between digits keeps its own advance.
Item {
    id: root
    property string text
    property color color: Theme.text
    property alias font: probe.font
    // Where the text lies when the item is wider than the text.
    property int horizontalAlignment: Text.AlignLeft

    readonly property var runs: Format.digitRuns(text)
    readonly property real digitWidth: {
        const font = metrics.font // a dependency: the widths follow the font
        let widest = 0
        for (let d = 0; d <= 9; ++d)
            widest = Math.max(widest, metrics.advanceWidth(String(d)))
        return font ? widest : 0
    }
    readonly property var widths: runs.map(run => root.isDigit(run) ? root.digitWidth : metrics.advanceWidth(run))

    function isDigit(run) { return run.length === 1 && run >= "0" && run <= "9" }

    implicitWidth: cells.implicitWidth
    implicitHeight: probe.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    // The line's height and the font, from a text that is never shown.
    Text { id: probe; visible: false; text: "0"; textFormat: Text.PlainText }
    FontMetrics { id: metrics; font: probe.font }

    Row {
        id: cells
        x: root.horizontalAlignment === Text.AlignRight ? root.width - implicitWidth
           : root.horizontalAlignment === Text.AlignHCenter ? (root.width - implicitWidth) / 2 : 0
        anchors.verticalCenter: parent.verticalCenter
        // One delegate per run, kept while the number of runs stays (a counting time
        // changes only the runs' texts).
        Repeater {
            model: root.runs.length
            Text {
                required property int index
                readonly property string run: root.runs[index] ?? ""
                width: root.widths[index] ?? 0
                horizontalAlignment: root.isDigit(run) ? Text.AlignHCenter : Text.AlignLeft
                text: run
                textFormat: Text.PlainText
                font: root.font
                color: root.color
            }
        }
    }
}
