import QtQuick
import Tavorin.Ui

// A labelled row whose value is a segmented picker: no icons, the chosen segment blue with
// white text, normal size, natural width. Choosing the chosen segment again does nothing.
SettingsRow {
    id: row
    property var items: []
    property var selection
    signal chosen(var value)

    PillSegments {
        objectName: "picker"
        items: row.items
        selection: row.selection
        fill: Theme.blue
        selectedText: "white"
        enabled: row.enabled
        onSelected: (value) => { if (value !== row.selection) row.chosen(value) }
    }
}
