#pragma once

#include <QQuickItem>
#include <QString>

// The item of that object name at or below root. Items made by repeaters and loaders are
// found through the visual tree only.
inline QQuickItem *findQuickItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findQuickItem(child, name))
            return found;
    }
    return nullptr;
}
