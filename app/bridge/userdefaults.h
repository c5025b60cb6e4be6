#pragma once

#include <QSettings>

// The app's own settings, where the desktop keeps a user's preferences.
inline QSettings userDefaults()
{
    return QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin"));
}
