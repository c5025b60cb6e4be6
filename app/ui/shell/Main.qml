import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tavorin.Ui

// The main window. Its right side ends in the What-to-play panel; the rest of the window
// (the now-playing column, the this-song panel, the backdrop) is still empty background.
Window {
    id: window
    required property QtObject appModel

    objectName: "main"
    width: 1280
    height: 800
    minimumWidth: 900
    minimumHeight: 560
    visible: true
    title: "Tavorin"
    color: Theme.background

    readonly property alias filterPanel: panel

    Component.onCompleted: FocusDim.mainWindow = window

    Item {
        id: content
        anchors.fill: parent

        Flickable {
            id: panelArea
            objectName: "panelArea"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            width: Math.max(640, parent.width * 0.64)
            height: Math.min(panel.implicitHeight, parent.height - 32)
            contentWidth: width
            contentHeight: panel.implicitHeight
            clip: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: panelArea.contentHeight > panelArea.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            FilterPanel {
                id: panel
                objectName: "filterPanel"
                width: panelArea.width
                appModel: window.appModel
            }
        }

        EditNamesSheet {
            id: editNames
            objectName: "editNamesSheet"
            appModel: window.appModel
            open: panel.editingNames
            onDismissed: panel.editingNames = false
        }
    }

    // The library search (Ctrl+F), until the header brings its search button.
    LibrarySearchPopover {
        id: librarySearch
        objectName: "librarySearch"
        parent: Overlay.overlay
        appModel: window.appModel
        x: parent ? parent.width - width - 24 : 0
        y: 24
    }
    Shortcut {
        sequence: StandardKey.Find
        onActivated: librarySearch.open()
    }

    FocusDimOverlay {}
    HelpTipView {}
}
