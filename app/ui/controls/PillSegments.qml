import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The segmented picker: segments in one capsule, the chosen one behind a highlight that
// slides to the next choice. `items` is a list of { value, label }; a click reports the
// segment's value through `selected`, also when it is already chosen.
Item {
    id: control
    property var items: []
    property var selection
    property bool icons: false
    property color fill: Theme.blue
    property Gradient fillGradient: null
    property bool small: false
    property bool stretch: false
    property var helps: []
    property color selectedText: Theme.text

    signal selected(var value)

    readonly property int selectedIndex: {
        for (let i = 0; i < items.length; ++i) {
            if (items[i].value === selection)
                return i
        }
        return -1
    }
    readonly property real segmentHeight: small ? 22 : 30
    readonly property real labelPadding: icons || small ? 12 : 14

    implicitHeight: segmentHeight + 6
    implicitWidth: row.implicitWidth + 6
    Accessible.role: Accessible.PageTabList

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha("white", 0.06)
    }

    Rectangle {
        id: highlight
        property Item target: repeater.count > 0 && control.selectedIndex >= 0 ? repeater.itemAt(control.selectedIndex) : null
        property bool ready: false
        visible: target !== null
        x: target ? row.x + target.x : 0
        width: target ? target.width : 0
        y: 3
        height: control.segmentHeight
        radius: height / 2
        color: control.fill
        gradient: control.fillGradient
        Behavior on x {
            enabled: highlight.ready
            SpringAnimation { spring: Motion.segmentSpring; damping: Motion.segmentDamping; epsilon: 0.25 }
        }
        Behavior on width {
            enabled: highlight.ready
            SpringAnimation { spring: Motion.segmentSpring; damping: Motion.segmentDamping; epsilon: 0.25 }
        }
    }

    Row {
        id: row
        x: 3
        y: 3
        spacing: 2
        width: control.stretch ? control.width - 6 : implicitWidth

        Repeater {
            id: repeater
            model: control.items
            delegate: AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool isSelected: index === control.selectedIndex
                readonly property real naturalWidth: label.implicitWidth + 2 * control.labelPadding

                height: control.segmentHeight
                width: control.stretch
                       ? Math.max(naturalWidth, (row.width - row.spacing * (control.items.length - 1)) / control.items.length)
                       : naturalWidth
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: control.icons ? (control.helps[index] || modelData.label) : modelData.label
                Accessible.selected: isSelected
                onClicked: control.selected(modelData.value)

                HoverHelp { text: segment.index < control.helps.length ? control.helps[segment.index] : ""; hovered: segment.hovered }

                background: Item {
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: "white"
                        opacity: !segment.isSelected && segment.hovered ? 0.05 : 0
                    }
                    FocusRing { visible: segment.visualFocus }
                }
                contentItem: Item {
                    Text {
                        id: label
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        visible: !control.icons
                        text: control.icons ? "" : segment.modelData.label
                        color: segment.isSelected ? control.selectedText : Theme.textSecondary
                        font.pixelSize: control.small ? 12 : 13
                        font.weight: segment.isSelected ? Font.Bold : Font.Medium
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        visible: control.icons
                        name: control.icons ? segment.modelData.label : ""
                        size: control.small ? 12 : 13
                        color: segment.isSelected ? control.selectedText : Theme.textSecondary
                    }
                }
            }
        }
    }

    Component.onCompleted: Qt.callLater(() => highlight.ready = true)
}
