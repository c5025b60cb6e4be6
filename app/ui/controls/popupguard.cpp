#include "popupguard.h"

#include <QQuickItem>
#include <QQuickWindow>

bool PopupGuard::covered(QQuickItem *item)
{
    if (!item || !item->window())
        return false;
    // The window's popups live in its overlay, one item per popup (its QObject parent is
    // the popup), above everything else.
    for (QQuickItem *layer : item->window()->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *popupItem : layer->childItems()) {
            QObject *popup = popupItem->parent();
            if (!popupItem->isVisible() || !popup || !popup->inherits("QQuickPopup"))
                continue;
            if (popup->property("modal").toBool() && !popupItem->isAncestorOf(item) && popupItem != item)
                return true;
        }
    }
    return false;
}
