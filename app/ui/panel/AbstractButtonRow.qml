import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The years section's header line: chevron, label and the summary; a click anywhere on
// it opens or closes the section.
AbstractButton {
    id: header
    required property FilterPanelModel panel

    objectName: "yearsHeader"
    implicitHeight: 24
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: "Released & added: " + panel.yearSummary
    onClicked: panel.toggleYearsExpanded()

    HoverHelp { text: header.panel.yearsHelp; hovered: header.hovered }

    background: Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 6
        color: header.hovered ? Theme.alpha("white", 0.03) : "transparent"
        border.width: header.visualFocus ? 2 : 0
        border.color: Theme.alpha(Theme.blue, 0.8)
    }
    contentItem: Row {
        spacing: 8
        SymbolIcon {
            name: "chevron.right"
            size: 11
            color: Theme.textSecondary
            rotation: header.panel.yearsExpanded ? 90 : 0
            Behavior on rotation {
                SpringAnimation { spring: Motion.listSpring; damping: Motion.listDamping; epsilon: 0.25 }
            }
            anchors.verticalCenter: parent.verticalCenter
        }
        SectionLabel {
            label: "Released & added"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            objectName: "yearSummary"
            text: header.panel.yearSummary
            color: header.panel.yearSummaryActive ? Theme.text : Theme.textTertiary
            font.pixelSize: 13
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
