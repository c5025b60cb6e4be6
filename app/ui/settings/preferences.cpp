/*
 * Wraps QSettings in static readers and one writer that announces the key it changed. The single
 * shared instance carries that signal to C++ and QML alike. The typed readers cope with what a
 * settings file may hold, such as text for a Boolean or a number out of range.
 */
#include "preferences.h"

#include "userdefaults.h"

#include <QQmlEngine>
#include <QSettings>

#include <algorithm>
#include <cmath>

Preferences::Preferences(QObject *parent) : QObject(parent) {}

Preferences &Preferences::shared()
{
    static auto *instance = new Preferences;
    return *instance;
}

Preferences *Preferences::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would own the object and could delete it while C++ still uses
    // it.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

QVariant Preferences::value(const QString &key, const QVariant &fallback) { return QSettings().value(key, fallback); }

void Preferences::setValue(const QString &key, const QVariant &value)
{
    QSettings settings;
    // The type is compared too, because QVariant finds the integer 1 equal to the double 1.0.
    if (settings.contains(key) && settings.value(key) == value && settings.value(key).typeId() == value.typeId())
        return;
    UserDefaults::set(settings, key, value);
    emit shared().changed(key);
}

bool Preferences::flag(const QString &key, bool fallback)
{
    const QVariant stored = QSettings().value(key);
    if (!stored.isValid())
        return fallback;
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString) {
        // Only these exact words count; "False" or a stored 0 gives the fallback.
        if (stored.toString() == u"false")
            return false;
        if (stored.toString() == u"true")
            return true;
    }
    return fallback;
}

int Preferences::clampedInt(const QString &key, int fallback, int lower, int upper)
{
    bool ok = false;
    const double stored = QSettings().value(key, fallback).toDouble(&ok);
    if (!ok || !std::isfinite(stored))
        return std::clamp(fallback, lower, upper);
    // Clamped before the conversion, so 12.6 gives 13 and 1e12 gives upper instead of overflowing
    // int.
    return int(std::clamp(std::round(stored), double(lower), double(upper)));
}

double Preferences::clampedDouble(const QString &key, double fallback, double lower, double upper)
{
    bool ok = false;
    const double stored = QSettings().value(key, fallback).toDouble(&ok);
    // NaN would pass through std::clamp unchanged, so it reads the fallback.
    if (!ok || !std::isfinite(stored))
        return std::clamp(fallback, lower, upper);
    return std::clamp(stored, lower, upper);
}

QVariantMap Preferences::choice(const QVariant &value, const QString &label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}
