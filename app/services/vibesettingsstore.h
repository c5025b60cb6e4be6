#pragma once

#include "vibelookupsettings.h"

#include <QObject>

// The one process-wide holder of the vibe look-up settings. Every change to different
// settings is written to the user default "vibeLookupSettings"; an equal value changes
// nothing and tells nobody.
class VibeSettingsStore : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *settingsKey = "vibeLookupSettings";

    [[nodiscard]] static VibeSettingsStore &shared();

    [[nodiscard]] const VibeLookupSettings &value() const { return m_value; }
    void setValue(const VibeLookupSettings &value);
    // Reads the user default again (tests start each case from the stored value).
    void reload();

signals:
    void valueChanged();

private:
    VibeSettingsStore();
    VibeLookupSettings m_value;
};
