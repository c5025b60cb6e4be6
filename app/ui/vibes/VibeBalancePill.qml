import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The credit pill of the Look Up Vibes header: the estimated balance (amber when low)
// and the month's spend; a click opens the spend bar to correct it or open billing.
AbstractButton {
    id: pill
    required property QtObject appModel
    readonly property alias view: spend

    objectName: "balancePill"
    implicitWidth: row.implicitWidth + 24
    implicitHeight: 30
    hoverEnabled: true
    onClicked: popover.open()

    VibeSpendBar { id: spend; appModel: pill.appModel }
    HoverHelp {
        text: "Claude credit: estimated balance and this month's spend. Click to correct it or open billing."
        hovered: pill.hovered
    }

    background: Rectangle {
        radius: height / 2
        color: Theme.alpha("white", popover.visible ? 0.14 : 0.08)
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "creditcard"
                size: 11
                font.weight: Font.DemiBold
                color: Theme.textSecondary
            }
            Text {
                textFormat: Text.PlainText
                objectName: "pillBalance"
                anchors.verticalCenter: parent.verticalCenter
                text: spend.pillBalanceText
                color: spend.low ? Theme.orange : Theme.text
                font.pixelSize: 12
                font.bold: true
            }
            Text {
                textFormat: Text.PlainText
                objectName: "pillMonth"
                anchors.verticalCenter: parent.verticalCenter
                text: spend.pillMonthText
                color: Theme.textSecondary
                font.pixelSize: 12
            }
        }
    }

    Popup {
        id: popover
        objectName: "balancePopover"
        y: pill.height + 6
        x: pill.width - width
        width: 340
        padding: 16
        // Modal, so the window's Return does not start a run while the popover is open.
        modal: true
        dim: false
        focus: true // Escape closes it
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            radius: 12
            color: Theme.panel
            border.color: Theme.panelBorder
        }
        contentItem: SpendBar {
            appModel: pill.appModel
            showSettingsLink: true
            onSettingsOpened: popover.close()
        }
    }
}
