import QtQuick
import Tavorin.Ui

// The "Genre & Vibe" tab's page: the genre and vibe guide. The guide is a long page; it
// is made in the background, so the Settings window shows at once on this tab and the
// guide appears a moment later.
Rectangle {
    id: host
    objectName: "guideTab"
    property QtObject model
    color: Theme.background

    Loader {
        anchors.fill: parent
        asynchronous: true
        sourceComponent: GuidePane { model: host.model }
    }
}
