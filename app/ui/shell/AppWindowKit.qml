import QtQuick
import Tavorin.Ui

// What every window of the app carries besides the main one: the window's tooltip view and
// the notice of a folder or link the desktop could not open. (The menus' keys, Ctrl+W,
// Ctrl+Z and Ctrl+Shift+Z work here as everywhere: they are the app's, held once by the
// main window's MenuShortcuts; a window holds none of them itself.) Put it last in the
// window, so the tooltips lie above the content.
Item {
    id: kit
    anchors.fill: parent
    z: 1000

    HelpTipView {}
    // A folder or link of this window that the desktop has no program for is told here.
    OpenFailedNote { window: kit.Window.window }
}
