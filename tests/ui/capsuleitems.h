#pragma once

#include "quickitems.h"

#include <QQuickItem>
#include <QString>

// The capsule on screen at or below root (the main window's status line, or one of its
// lasting notices) whose title reads `title`; null when none shows it.
inline QQuickItem *capsuleShowing(QQuickItem *root, const QString &title)
{
    if (!root->isVisible() || root->opacity() <= 0)
        return nullptr;
    if (root->objectName() == QLatin1String("statusCapsule") || root->objectName() == QLatin1String("noticeCapsule")) {
        const QQuickItem *titleText = findQuickItem(root, QStringLiteral("statusTitle"));
        return titleText && titleText->property("text").toString() == title ? root : nullptr;
    }
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = capsuleShowing(child, title))
            return found;
    }
    return nullptr;
}
