#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Whether a control lies under an open menu, popover or sheet of its window. The window's
// popups take clicks outside themselves, but pointer handlers (the right-click of a row or
// a cover) still see them; a right-click handler asks this first, so a click meant to
// close a popup opens nothing under it.
class PopupGuard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // True while a modal popup of the item's window is open and the item is not inside it.
    Q_INVOKABLE [[nodiscard]] static bool covered(QQuickItem *item);
};
