#pragma once

// The focus rings of a window under test: the window's own ring, which follows the focus,
// and the ring a control draws round itself.

#include "quickitems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>

inline QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The ring lies in the window's popup layer while it shows, under the root item.
inline QQuickItem *windowRingOf(QQuickWindow *window)
{
    return findQuickItem(window->contentItem(), QStringLiteral("windowFocusRing"));
}

inline QQuickItem *ownRingOf(const QQuickItem *item)
{
    return item ? item->findChild<QQuickItem *>(QStringLiteral("focusRing")) : nullptr;
}

// The ring the focused control shows now: its own, or the window's; none when neither shows.
inline QQuickItem *shownRing(QQuickWindow *window, const QQuickItem *focused)
{
    if (QQuickItem *own = ownRingOf(focused); own && own->isVisible())
        return own;
    QQuickItem *ring = windowRingOf(window);
    return ring && ring->isVisible() ? ring : nullptr;
}

// The scrolling views that hold the item, innermost first.
inline QList<QQuickItem *> scrollersOf(QQuickItem *item)
{
    QList<QQuickItem *> found;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (p->inherits("QQuickFlickable"))
            found << p;
    }
    return found;
}
