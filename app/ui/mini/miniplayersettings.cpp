/*
 * Reads and writes the mini player's preferences without keeping a copy of them. Setters bring
 * numbers into range and store them; the change comes back through Preferences::changed, which the
 * constructor turns into this object's single changed() signal. Numbers have two getters: a
 * clamped one for use by the window and a raw one for the pickers.
 */
#include "miniplayersettings.h"

#include "optoutsetting.h"
#include "preferences.h"

#include <QQmlEngine>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

// Each key must begin with "mini", because the constructor passes on changes by that prefix alone.
const QString transportKey = QStringLiteral("miniShowsTransport");
const QString tagsKey = QStringLiteral("miniShowsTags");
const QString onTopKey = QStringLiteral("miniOnTop");
const QString opacityKey = QStringLiteral("miniOpacity");
const QString nextCountKey = QStringLiteral("miniNextCount");
const QString switchesKey = QStringLiteral("miniSwitches");


} // namespace

MiniPlayerSettings::MiniPlayerSettings(QObject *parent) : QObject(parent)
{
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString &key) {
        if (key.startsWith(u"mini"))
            emit changed();
    });
}

MiniPlayerSettings &MiniPlayerSettings::shared()
{
    // Created on first use and never deleted, so references to it stay valid until the process
    // ends.
    static auto *instance = new MiniPlayerSettings;
    return *instance;
}

MiniPlayerSettings *MiniPlayerSettings::create(QQmlEngine *, QJSEngine *)
{
    // QML would otherwise own what create() returns and delete it with the engine, while C++ code
    // still uses the same object.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

bool MiniPlayerSettings::showsTransport() const { return Preferences::flag(transportKey, true); }
bool MiniPlayerSettings::showsTags() const { return Preferences::flag(tagsKey, true); }
bool MiniPlayerSettings::onTop() const { return Preferences::flag(onTopKey, false); }
bool MiniPlayerSettings::switches() const { return !isTurnedOff(QSettings().value(switchesKey)); }

double MiniPlayerSettings::opacity() const { return Preferences::clampedDouble(opacityKey, 1.0, minimumOpacity, 1.0); }

QVariant MiniPlayerSettings::opacityChoice() const
{
    // A missing key counts as 1.0. A stored 0.5 is returned as it is, and a value that is not a
    // number gives an invalid QVariant.
    bool ok = false;
    const double stored = QSettings().value(opacityKey, 1.0).toDouble(&ok);
    return ok ? QVariant(stored) : QVariant();
}

int MiniPlayerSettings::nextCount() const { return Preferences::clampedInt(nextCountKey, 1, 0, maximumNextCount); }

QVariant MiniPlayerSettings::nextCountChoice() const
{
    bool ok = false;
    const int stored = QSettings().value(nextCountKey, 1).toInt(&ok);
    return ok ? QVariant(stored) : QVariant();
}

// The setters emit nothing themselves; listeners hear of a write through Preferences::changed.
void MiniPlayerSettings::setShowsTransport(bool on) { Preferences::setValue(transportKey, on); }
void MiniPlayerSettings::setShowsTags(bool on) { Preferences::setValue(tagsKey, on); }
void MiniPlayerSettings::setOnTop(bool on) { Preferences::setValue(onTopKey, on); }
void MiniPlayerSettings::setSwitches(bool on) { Preferences::setValue(switchesKey, on); }

void MiniPlayerSettings::setOpacity(const QVariant &value)
{
    bool ok = false;
    const double wanted = value.toDouble(&ok);
    // Text such as "nan" converts successfully, and std::clamp would let NaN through, so it is
    // refused here and the stored value stays.
    if (!ok || !std::isfinite(wanted))
        return;
    Preferences::setValue(opacityKey, std::clamp(wanted, minimumOpacity, 1.0));
}

void MiniPlayerSettings::setNextCount(const QVariant &value)
{
    bool ok = false;
    const double wanted = value.toDouble(&ok);
    if (!ok || !std::isfinite(wanted))
        return;
    // Rounds first, so 2.6 is stored as 3, and clamps before the cast, because converting a double
    // beyond int's range is undefined. 9 becomes 3 and -1 becomes 0.
    Preferences::setValue(nextCountKey, int(std::clamp(std::round(wanted), 0.0, double(maximumNextCount))));
}

QVariantList MiniPlayerSettings::nextCountItems()
{
    // 0 is a valid count but has no item here, so a stored 0 leaves the picker without a
    // selection.
    return {Preferences::choice(1, QStringLiteral("1")), Preferences::choice(2, QStringLiteral("2")), Preferences::choice(3, QStringLiteral("3"))};
}

QVariantList MiniPlayerSettings::switchItems()
{
    return {Preferences::choice(false, QStringLiteral("Show both")), Preferences::choice(true, QStringLiteral("Switch"))};
}

QVariantList MiniPlayerSettings::opacityItems()
{
    return {Preferences::choice(1.0, QStringLiteral("100%")), Preferences::choice(0.85, QStringLiteral("85%")), Preferences::choice(0.7, QStringLiteral("70%"))};
}

QString MiniPlayerSettings::windowFooter()
{
    // "Switch" minimises the main window (MiniPlayerWindows) and brings it back on close.
    return QStringLiteral("Switch: the main window is minimised while the Mini Player is open, and comes back when "
                          "you close it. Show both: both stay on screen. Open or close the Mini Player with "
                          "Ctrl+Alt+M. Right-click it for the same options.");
}
