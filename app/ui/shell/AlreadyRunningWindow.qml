import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tavorin.Ui

// Shown instead of the main window when another Tavorin holds the data folder and did not
// answer, or when its lock cannot be made there: why this start ends and what to do. OK,
// Return, Escape or closing the window ends the start.
Window {
    id: window
    required property string heading
    required property string message

    objectName: "alreadyRunning"
    width: 520
    height: column.implicitHeight + 48
    minimumWidth: 360
    minimumHeight: height
    visible: true
    title: "Tavorin"
    color: Theme.background

    Shortcut { sequences: ["Return", "Enter", "Esc"]; onActivated: window.close() }
    Shortcut { sequences: [StandardKey.Close]; onActivated: window.close() }

    Column {
        id: column
        x: 24
        y: 24
        width: window.width - 48
        spacing: 16

        Text {
            width: parent.width
            objectName: "alreadyRunningHeading"
            text: window.heading
            color: Theme.text
            font.pixelSize: 17
            font.bold: true
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "alreadyRunningMessage"
            width: parent.width
            text: window.message
            color: Theme.textSecondary
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        GlassButton {
            objectName: "alreadyRunningOK"
            anchors.right: parent.right
            text: "OK"
            help: "End this start"
            focus: true
            onClicked: window.close()
        }
    }
}
