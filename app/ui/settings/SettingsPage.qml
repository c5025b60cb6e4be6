import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// One settings pane: the page colour to every edge, a scrolling column of sections 26 apart,
// padded 32 left and right and 26 top and bottom, at most 760 wide and centred.
Flickable {
    id: page
    default property alias sections: column.data
    property real spacing: 26

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 52
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ThemedScrollBar { policy: ScrollBar.AsNeeded }

    Rectangle {
        parent: page
        z: -1
        anchors.fill: parent
        color: Theme.background
    }

    Column {
        id: column
        y: 26
        width: Math.min(page.width, 760) - 64
        x: (page.width - Math.min(page.width, 760)) / 2 + 32
        spacing: page.spacing
    }
}
