import QtQuick
import Tavorin.Ui

// A section's heading: upper case, bold, tracked, secondary grey.
Text {
    textFormat: Text.PlainText
    property string label
    text: label.toUpperCase()
    color: Theme.textSecondary
    font.pixelSize: 12
    font.weight: Font.Bold
    font.letterSpacing: 0.6
}
