import QtQuick
import Tavorin.Ui

// Two knobs over the years boundsLower…boundsUpper. Dragging a knob reports whole years
// (the lower knob never passes the upper one and the other way round); the knobs follow
// `lower` and `upper` as given.
Item {
    id: slider
    property int boundsLower: 1950
    property int boundsUpper: 2026
    property int lower: boundsLower
    property int upper: boundsUpper
    property real knob: 20

    signal lowerDragged(int year)
    signal upperDragged(int year)

    implicitHeight: 24
    implicitWidth: 200

    function positionOf(year) {
        return YearMath.position(year, boundsLower, boundsUpper, width, knob)
    }
    function dragTo(isLower, pointerX) {
        const year = YearMath.yearFor(pointerX, boundsLower, boundsUpper, width, knob)
        if (year === undefined)
            return
        if (isLower)
            lowerDragged(Math.min(year, upper))
        else
            upperDragged(Math.max(year, lower))
    }

    Rectangle {
        x: slider.knob / 2
        width: Math.max(0, slider.width - slider.knob)
        height: 4
        radius: 2
        anchors.verticalCenter: parent.verticalCenter
        color: Qt.rgba(58 / 255, 59 / 255, 64 / 255, 1)
    }
    Rectangle {
        x: slider.knob / 2 + slider.positionOf(slider.lower)
        width: Math.max(0, slider.positionOf(slider.upper) - slider.positionOf(slider.lower))
        height: 4
        radius: 2
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.blue
    }

    Repeater {
        model: 2
        delegate: Item {
            id: knobItem
            required property int index
            readonly property bool isLower: index === 0
            readonly property int year: isLower ? slider.lower : slider.upper
            x: slider.positionOf(year)
            width: slider.knob
            height: slider.knob
            anchors.verticalCenter: parent.verticalCenter
            activeFocusOnTab: true
            Accessible.role: Accessible.Slider
            Accessible.name: isLower ? "From year" : "To year"
            Accessible.description: String(year)
            objectName: isLower ? "lowerKnob" : "upperKnob"

            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 1
                anchors.bottomMargin: -1
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.5)
                opacity: 0.6
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Theme.text
                border.width: knobItem.activeFocus ? 2 : 0
                border.color: Theme.blue
            }
            MouseArea {
                anchors.fill: parent
                preventStealing: true
                onPressed: (mouse) => slider.dragTo(knobItem.isLower, mapToItem(slider, mouse.x, mouse.y).x)
                onPositionChanged: (mouse) => slider.dragTo(knobItem.isLower, mapToItem(slider, mouse.x, mouse.y).x)
            }
            Keys.onLeftPressed: knobItem.step(-1)
            Keys.onRightPressed: knobItem.step(1)
            function step(delta) {
                const target = Math.max(slider.boundsLower, Math.min(slider.boundsUpper, year + delta))
                if (isLower)
                    slider.lowerDragged(Math.min(target, slider.upper))
                else
                    slider.upperDragged(Math.max(target, slider.lower))
            }
        }
    }
}
