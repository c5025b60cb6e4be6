import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T

// A scroll view with the app's scroll bars (see ThemedScrollBar), placed as the Basic style
// places its own. It is made from the template rather than the Basic scroll view: that one
// makes its two Basic bars even where a view sets both of its own, and the unused bars still
// follow the shown ones' activity, with a fade that starts with a pause (see ThemedScrollBar
// for what such a fade does to Qt's animation clock).
T.ScrollView {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    ScrollBar.vertical: ThemedScrollBar {
        parent: control
        x: control.mirrored ? 0 : control.width - width
        y: control.topPadding
        height: control.availableHeight
        active: control.ScrollBar.horizontal.active
    }

    ScrollBar.horizontal: ThemedScrollBar {
        parent: control
        x: control.leftPadding
        y: control.height - height
        width: control.availableWidth
        active: control.ScrollBar.vertical.active
    }
}
