import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The Feature Dashboard section: counting on or off, and all counts erased after a
// confirmation.
SettingsSection {
    id: section
    title: "Feature Dashboard"
    footer: "Counts which Tavorin features you use and on which days, for Help \u203A Tavorin Feature Dashboard. Nothing about your songs; it stays on this computer. Off: nothing is counted."

    FeatureUsageSettings { id: usage }

    SettingsSwitch {
        objectName: "trackFeatureUse"
        text: "Track which features I use"
        checked: usage.enabled
        onToggled: (on) => usage.enabled = on
    }
    Item {
        width: parent.width
        implicitHeight: 52
        SettingsButton {
            objectName: "resetCounts"
            anchors.verticalCenter: parent.verticalCenter
            text: "Reset Counts\u2026"
            destructive: true
            enabled: usage.canReset
            onClicked: usage.askReset()
        }
    }

    ConfirmDialog {
        objectName: "resetConfirmation"
        shown: usage.confirmReset
        title: "Reset all feature counts?"
        message: "Every feature goes back to Never."
        confirmTitle: "Reset Counts"
        onAnswered: (confirmed) => usage.answerReset(confirmed)
    }
}
