import QtQuick
import QtQuick.Window
import Tavorin.Ui

// The window "about": the About, Credits and feedback cards, 680 wide, its height from
// the content, first shown centred.
Window {
    id: window
    objectName: "about"
    // The view is 680 wide, its margins included; the window takes the view's size.
    width: 680
    height: cards.implicitHeight + 24 + 28 + 24
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "About Tavorin"
    color: Theme.background

    // Ctrl+W is the app's (MenuShortcuts).
    Shortcut { sequence: "Esc"; onActivated: window.close() }

    TitleBarArea {
        width: parent.width
        height: 40
        window: window
    }
    TrafficLights { window: window; x: 16; y: 14 }

    Column {
        id: cards
        x: 24
        y: 24 + 28
        width: 680 - 48
        spacing: 14
        HelpAboutCard { width: parent.width }
        HelpCreditsCard { width: parent.width }
        HelpFeedbackCard { width: parent.width }
    }

    AppWindowKit {}
}
