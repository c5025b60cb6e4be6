import QtQuick
import Tavorin.Ui

// A titled card of rows with an optional footer. Each visible child is one row; a
// hairline separates the rows actually shown, never above the first or below the last.
Column {
    id: section
    property string title: ""
    property string footer: ""
    default property alias rows: rowColumn.data

    width: parent ? parent.width : 0
    spacing: 8

    Text {
        textFormat: Text.PlainText
        objectName: "sectionTitle"
        visible: section.title.length > 0
        x: 4
        width: section.width - 8
        text: section.title.toUpperCase()
        color: Theme.textTertiary
        font.pixelSize: 11
        font.weight: Font.Black
        font.letterSpacing: 1.4
    }

    Rectangle {
        id: card
        width: section.width
        height: rowColumn.implicitHeight + 8
        radius: 14
        color: Theme.panel
        border.width: 1
        border.color: Theme.alpha("white", 0.07)

        Column {
            id: rowColumn
            x: 18
            y: 4
            width: card.width - 36
            spacing: 1
            onPositioningComplete: separators.model = section.separatorPositions()
        }
        Repeater {
            id: separators
            model: []
            delegate: Rectangle {
                required property real modelData
                x: 18
                y: 4 + modelData - 1
                width: card.width - 36
                height: 1
                color: Theme.panelBorder
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "sectionFooter"
        visible: section.footer.length > 0
        x: 4
        width: section.width - 8
        text: section.footer
        color: Theme.textTertiary
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }

    function separatorPositions() {
        const ys = []
        let first = true
        for (let i = 0; i < rowColumn.children.length; ++i) {
            const row = rowColumn.children[i]
            if (!row.visible || row.height <= 0)
                continue
            if (!first)
                ys.push(row.y)
            first = false
        }
        return ys
    }
}
