import QtQuick
import Tavorin.Ui

// The "Genre & Vibe" tab's page: the genre and vibe guide.
Rectangle {
    id: host
    objectName: "guideTab"
    property QtObject model
    color: Theme.background

    function startOver() { guidePane.startOver() }

    GuidePane {
        id: guidePane
        anchors.fill: parent
        model: host.model
    }
}
