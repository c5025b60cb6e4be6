import QtQuick
import Tavorin.Ui

// "Released & added": one line that says the year selection in words, opening to the two
// timeline boxes.
Column {
    id: section
    required property FilterPanelModel panel
    spacing: 12

    AbstractButtonRow {
        id: header
        width: parent.width
        panel: section.panel
    }

    Item {
        id: boxesHolder
        objectName: "yearBoxes"
        width: parent.width
        clip: true
        visible: height > 0
        height: section.panel.yearsExpanded ? boxes.implicitHeight : 0
        Behavior on height {
            SpringAnimation { spring: Motion.listSpring; damping: Motion.listDamping; epsilon: 0.25 }
        }

        Row {
            id: boxes
            width: parent.width
            spacing: 12
            opacity: section.panel.yearsExpanded ? 1 : 0
            y: section.panel.yearsExpanded ? 0 : -16
            Behavior on opacity { NumberAnimation { duration: 220 } }
            Behavior on y { NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
            property real implicitHeight: Math.max(released.implicitHeight, added.implicitHeight)

            TimelineBox {
                id: released
                objectName: "releasedBox"
                width: (boxes.width - boxes.spacing) / 2
                height: boxes.implicitHeight
                box: section.panel.releasedBox
                onRangeChosen: (lower, upper) => section.panel.setReleased(lower, upper)
                onPickChosen: (index) => section.panel.pickReleased(index)

                Item {
                    width: parent ? parent.width : 0
                    readonly property bool fits: includeBox.implicitWidth + 16 + originalBox.implicitWidth <= width
                    implicitHeight: fits ? Math.max(includeBox.implicitHeight, originalBox.implicitHeight)
                                         : includeBox.implicitHeight + 4 + originalBox.implicitHeight
                    height: implicitHeight
                    ThemedCheckBox {
                        id: includeBox
                        objectName: "includeNoYear"
                        text: section.panel.includeNoYearLabel
                        help: "With a year range set, also play songs that have no year"
                        checked: section.panel.includeNoYear
                        onToggled: section.panel.setIncludeNoYear(checked)
                    }
                    ThemedCheckBox {
                        id: originalBox
                        objectName: "useOriginalYear"
                        x: parent.fits ? includeBox.implicitWidth + 16 : 0
                        y: parent.fits ? 0 : includeBox.implicitHeight + 4
                        text: "Use original year"
                        help: "Remasters and compilations count by the year the song first came out ([rel: …] in Comments, or found with Find Original Year)"
                        checked: section.panel.useOriginalYear
                        onToggled: section.panel.setUseOriginalYear(checked)
                    }
                }
            }
            TimelineBox {
                id: added
                objectName: "addedBox"
                width: (boxes.width - boxes.spacing) / 2
                height: boxes.implicitHeight
                box: section.panel.addedBox
                onRangeChosen: (lower, upper) => section.panel.setAdded(lower, upper)
                onPickChosen: (index) => section.panel.pickAdded(index)

                Text {
                    textFormat: Text.PlainText
                    text: section.panel.addedFooter
                    color: Theme.textSecondary
                    font.pixelSize: 12
                }
            }
        }
    }
}
