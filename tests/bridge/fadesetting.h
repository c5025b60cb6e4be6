#pragma once

// The setting in which the twin playlists' fade keeps the player's volume from before it
// faded out. Tests stage an interrupted fade with it and read it back.

#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

namespace FadeSetting {

inline const QString key = QStringLiteral("musicVolumeBeforeFade");

// The volume kept; an invalid QVariant when none is.
inline QVariant remembered() { return QSettings().value(key); }

// Keeps the volume, or clears the setting for std::nullopt.
inline void remember(std::optional<int> volume)
{
    QSettings settings;
    if (volume)
        settings.setValue(key, *volume);
    else
        settings.remove(key);
}

} // namespace FadeSetting
