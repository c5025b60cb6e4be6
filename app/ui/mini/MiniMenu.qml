import QtQuick
import QtQuick.Controls
import Tavorin.Ui

// A menu built from entries ({action, text, enabled, checkable, checked}; "-" a divider);
// a chosen entry reports its action.
ThemedMenu {
    id: menu
    property var entries: []
    signal chosen(string action)

    // Wide enough for its longest item, whole.
    FontMetrics { id: metrics; font.pixelSize: 13 }
    readonly property real widest: {
        let w = 0
        for (const e of entries)
            w = Math.max(w, metrics.advanceWidth("\u2003" + (e.text || "")))
        return w
    }
    implicitWidth: Math.max(180, widest * 1.1 + 40 + leftPadding + rightPadding)

    Instantiator {
        model: menu.entries
        delegate: MenuItemOrSeparator {
            required property var modelData
            objectName: "menu:" + modelData.action
            entry: ({ action: modelData.action,
                      title: modelData.action === "-" ? ""
                             : (modelData.checkable ? (modelData.checked ? "\u2713 " : "\u2003") : "") + modelData.text,
                      enabled: modelData.enabled })
            onChosen: (action) => menu.chosen(action)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
