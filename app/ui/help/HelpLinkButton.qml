import QtQuick
import Tavorin.Ui

// "Help" in a tool window: opens the Help window at that window's topic.
GlassButton {
    id: button
    required property QtObject appModel
    property string topic

    objectName: "helpButton"
    text: "Help"
    symbol: "questionmark.circle"
    help: "Open Help at this section"
    enabled: Scenes.has("help")
    onClicked: {
        button.appModel.helpTopic = button.topic
        Scenes.open("help")
    }
}
