/*
 * Keeps the look-up settings in memory, loaded from QSettings when shared() is first called, and
 * signals when they change.
 */
#include "vibesettingsstore.h"

#include "userdefaults.h"

#include <QSettings>

VibeSettingsStore &VibeSettingsStore::shared()
{
    static VibeSettingsStore store;
    return store;
}

VibeSettingsStore::VibeSettingsStore() { reload(); }

void VibeSettingsStore::reload()
{
    // Missing or unreadable settings are the defaults.
    const QVariant stored = QSettings().value(QLatin1String(settingsKey));
    const std::optional<VibeLookupSettings> read =
        stored.isValid() ? VibeLookupSettings::fromJson(stored.toByteArray()) : std::nullopt;
    const VibeLookupSettings value = read ? *read : VibeLookupSettings();
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

void VibeSettingsStore::setValue(const VibeLookupSettings &value)
{
    if (value == m_value)
        return;
    // The new value is in memory and handed to UserDefaults before the signal, so a slot that
    // calls value() sees it.
    m_value = value;
    UserDefaults::set(QSettings(), QLatin1String(settingsKey), value.toJson());
    emit valueChanged();
}
