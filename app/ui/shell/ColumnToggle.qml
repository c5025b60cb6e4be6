import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// The blue orb that folds and unfolds the left column (also Ctrl+Shift+S). It stands
// before the start pill but comes after it in the Tab chain, which starts at the pill:
// Tab on the pill reaches it, Tab here goes on to the control after the pill, Shift+Tab
// goes back to the pill. Space or Return folds or unfolds the column.
AbstractButton {
    id: toggle
    property string help: ""
    // The control it follows in the Tab chain (the start pill).
    property Item after: null

    implicitWidth: 28
    implicitHeight: 28
    hoverEnabled: true
    // Out of the window's own chain order (it would come first); `after` leads here.
    focusPolicy: Qt.NoFocus
    Accessible.name: help
    Keys.onTabPressed: (event) => {
        const next = toggle.after ? toggle.after.nextItemInFocusChain(true) : null
        event.accepted = next !== null && next !== toggle
        if (event.accepted)
            next.forceActiveFocus(Qt.TabFocusReason)
    }
    Keys.onBacktabPressed: (event) => {
        event.accepted = toggle.after !== null
        if (event.accepted)
            toggle.after.forceActiveFocus(Qt.BacktabFocusReason)
    }
    Keys.onReturnPressed: toggle.clicked()
    Keys.onEnterPressed: toggle.clicked()
    HoverHelp { text: toggle.help; hovered: toggle.hovered }

    background: null
    contentItem: Item {
        Canvas {
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const g = ctx.createRadialGradient(28 * 0.35, 28 * 0.30, 1, 28 * 0.35, 28 * 0.30, 16)
                g.addColorStop(0, Qt.rgba(94 / 255, 174 / 255, 1, 1))
                g.addColorStop(0.5, Theme.blue)
                g.addColorStop(1, Qt.rgba(11 / 255, 61 / 255, 115 / 255, 1))
                ctx.fillStyle = g
                ctx.beginPath()
                ctx.arc(14, 14, 14, 0, 2 * Math.PI)
                ctx.fill()
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            color: Theme.background
        }
        opacity: toggle.pressed ? 0.75 : 1
    }
}
