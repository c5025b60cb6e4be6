import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A labelled row with a whole number and a stepper that moves it by 1 within from...to.
SettingsRow {
    id: row
    property int number: 0
    property int from: 1
    property int to: 3
    signal stepped(int value)

    Row {
        spacing: 8
        Text {
            textFormat: Text.PlainText
            objectName: "number"
            anchors.verticalCenter: parent.verticalCenter
            text: row.number
            color: Theme.text
            font.pixelSize: 13
        }
        Repeater {
            model: [{ symbol: "minus", step: -1 }, { symbol: "plus", step: 1 }]
            delegate: AbstractButton {
                required property var modelData
                objectName: modelData.step < 0 ? "stepDown" : "stepUp"
                readonly property int target: row.number + modelData.step
                enabled: row.enabled && target >= row.from && target <= row.to
                opacity: enabled ? 1 : 0.45
                implicitWidth: 24
                implicitHeight: 22
                Accessible.role: Accessible.Button
                Accessible.name: modelData.step < 0 ? "Decrement" : "Increment"
                onClicked: row.stepped(target)
                background: Rectangle { radius: 6; color: Theme.alpha("white", parent.down ? 0.14 : 0.08) }
                contentItem: SymbolIcon { name: parent.modelData.symbol; size: 10; color: Theme.text }
            }
        }
    }
}
