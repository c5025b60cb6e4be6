import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The start pill: Start, a countdown, Standby, Feeding, Resume or Retry, with its
// right-click menu.
Item {
    id: root
    required property QtObject appModel
    readonly property alias control: pillState

    objectName: "startControl"
    implicitWidth: 96
    implicitHeight: 28

    StartControl { id: pillState; appModel: root.appModel }

    Rectangle {
        id: pill
        anchors.fill: parent
        radius: height / 2
        color: pillState.fillColour
        opacity: pillState.isButton && !pillState.enabled ? 0.45 : (tap.pressed ? 0.8 : 1)

        Row {
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: pillState.symbol !== ""
                name: pillState.symbol
                size: 10
                font.bold: true
                color: pillState.textColour
            }
            Text {
                textFormat: Text.PlainText
                objectName: "startTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: pillState.title
                color: pillState.textColour
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }

    HoverHandler { id: hover }
    HoverHelp { text: pillState.tooltip; hovered: hover.hovered }
    TapHandler {
        id: tap
        acceptedButtons: Qt.LeftButton
        onTapped: pillState.click()
    }
    ContextTap {
        onMenuRequested: (position) => { if (pillState.menuItems.length > 0) menu.popup(root, position.x, position.y) }
    }

    ThemedMenu {
        id: menu
        Instantiator {
            model: pillState.menuItems
            delegate: ThemedMenuItem {
                required property string modelData
                text: modelData
                onTriggered: pillState.choose(modelData)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
