import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The start pill: Start, a countdown, Standby, Feeding, Resume or Retry, with its
// right-click menu. It is in the window's Tab chain; Space or Return does what a click
// does, with the focus ring around it while the keyboard moves the focus.
Item {
    id: root
    required property QtObject appModel
    readonly property alias control: pillState
    // The control Tab reaches from here (the column toggle, which stands before the pill
    // but follows it in the chain); without one, the window's own order.
    property Item tabNext: null

    objectName: "startControl"
    implicitWidth: 96
    implicitHeight: 28
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: pillState.title
    Accessible.onPressAction: root.activate()

    // What a click does, for the keys.
    function activate() {
        if (pillState.isButton && pillState.enabled)
            pillState.click()
    }
    Keys.onTabPressed: (event) => {
        event.accepted = root.tabNext !== null && root.tabNext.visible && root.tabNext.enabled
        if (event.accepted)
            root.tabNext.forceActiveFocus(Qt.TabFocusReason)
    }
    Keys.onSpacePressed: (event) => { event.accepted = true; root.activate() }
    Keys.onReturnPressed: (event) => { event.accepted = true; root.activate() }
    Keys.onEnterPressed: (event) => { event.accepted = true; root.activate() }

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
            // The countdown ("In 2:13") in fixed-width digits: it holds still as it counts.
            TabularText {
                objectName: "startTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: pillState.title
                color: pillState.textColour
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }
    FocusRing { visible: root.activeFocus && FocusRings.byKeyboard }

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
