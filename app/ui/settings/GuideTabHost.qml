import QtQuick
import Tavorin.Ui

// The "Genre & Vibe" tab's page: the genre and vibe guide goes here.
Rectangle {
    id: host
    objectName: "guideTab"
    property QtObject model
    color: Theme.background
}
