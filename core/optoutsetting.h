#pragma once

#include <QString>
#include <QVariant>

// An opt-out default is on unless it holds false. The settings file hands a stored
// Boolean back as its text, so that counts as well.
[[nodiscard]] inline bool isTurnedOff(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::Bool)
        return !stored.toBool();
    return stored.typeId() == QMetaType::QString && stored.toString() == u"false";
}
