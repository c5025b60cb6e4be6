/*
 * Backs the library rows by reading and writing each preference through Preferences, with no copy
 * kept here: a setter stores, Preferences announces the key, and the constructor's connection
 * passes that on as changed so the getters are read again. Only the backup state lives in members,
 * and it has its own signal, backupChanged. The item lists pair the values to store with the
 * labels the pickers show.
 */
#include "librarysettings.h"

#include "appmodel.h"
#include "desktopopener.h"
#include "featureusage.h"
#include "librarybackup.h"
#include "preferences.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QLocale>
#include <QUrl>

namespace {

// These names address the stored values: renaming one would leave the saved value unread, and its
// row would show the default.
const QString autoBackupKey = QStringLiteral("autoBackup");
const QString recentKey = QStringLiteral("recentlyHeardHours");
const QString pickUpKey = QStringLiteral("pickUpMusicChanges");
const QString appleKey = QStringLiteral("researchIncludesApple");
const QString batchKey = QStringLiteral("crowdDefaultBatch");
const QString tableKey = QStringLiteral("crowdShowsRatingTable");
const QString yearsKey = QStringLiteral("yearsAutoSave");
const QString guruButtonKey = QStringLiteral("showsGuruButton");
const QString guruAutoKey = QStringLiteral("guruAutoDiscover");


// A stored whole number as the pickers compare it; nothing when it is not a number.
QVariant storedInt(const QString &key, int fallback)
{
    bool ok = false;
    // The fallback stands in only for a missing key. With nothing stored and a fallback of 12 the
    // result is 12; stored text "24" gives the number 24, and "abc" gives an invalid QVariant.
    const int value = Preferences::value(key, fallback).toInt(&ok);
    return ok ? QVariant(value) : QVariant();
}

} // namespace

LibrarySettings::LibrarySettings(QObject *parent) : AppModelView(parent), m_lastBackup(AppModel::lastBackupDate())
{
    // Any key counts, not just those of this page, so a preference written elsewhere refreshes the
    // rows too.
    connect(&Preferences::shared(), &Preferences::changed, this, &LibrarySettings::changed);
}

void LibrarySettings::attach(AppModel &) {}

QString LibrarySettings::autoBackup() const { return Preferences::value(autoBackupKey, QStringLiteral("off")).toString(); }

void LibrarySettings::setAutoBackup(const QString &schedule)
{
    // Only the three values that autoBackupItems offers are stored; other text leaves the
    // preference as it was.
    if (schedule == u"off" || schedule == u"weekly" || schedule == u"monthly")
        Preferences::setValue(autoBackupKey, schedule);
}

QVariant LibrarySettings::recentHours() const { return storedInt(recentKey, 12); }

void LibrarySettings::setRecentHours(const QVariant &hours)
{
    const int value = hours.toInt();
    // Both conditions are needed: with nothing stored recentHours already reads 12, yet picking 12
    // must still be written. Once 12 is stored, picking it again stops here and spares the engine
    // a new sort.
    if (recentHours() == QVariant(value) && Preferences::value(recentKey).isValid())
        return;
    // Must come before the refresh, which would otherwise work with the former hours.
    Preferences::setValue(recentKey, value);
    // The engine reads the hours again and sorts the recently heard songs anew at once.
    if (m_model)
        m_model->engine()->refreshRecentlyHeard();
}

bool LibrarySettings::pickUpChanges() const { return Preferences::flag(pickUpKey, true); }
void LibrarySettings::setPickUpChanges(bool on) { Preferences::setValue(pickUpKey, on); }
bool LibrarySettings::includeApple() const { return Preferences::flag(appleKey, true); }
void LibrarySettings::setIncludeApple(bool on) { Preferences::setValue(appleKey, on); }
QVariant LibrarySettings::batch() const { return storedInt(batchKey, 10); }
void LibrarySettings::setBatch(const QVariant &size) { Preferences::setValue(batchKey, size.toInt()); }
bool LibrarySettings::ratingTable() const { return Preferences::flag(tableKey, true); }
void LibrarySettings::setRatingTable(bool on) { Preferences::setValue(tableKey, on); }
bool LibrarySettings::yearsAutoSave() const { return Preferences::flag(yearsKey, true); }
void LibrarySettings::setYearsAutoSave(bool on) { Preferences::setValue(yearsKey, on); }
bool LibrarySettings::showsGuruButton() const { return Preferences::flag(guruButtonKey, true); }
void LibrarySettings::setShowsGuruButton(bool on) { Preferences::setValue(guruButtonKey, on); }
// Unlike the other switches here, this one is off until it is turned on.
bool LibrarySettings::guruAutoDiscover() const { return Preferences::flag(guruAutoKey, false); }
void LibrarySettings::setGuruAutoDiscover(bool on) { Preferences::setValue(guruAutoKey, on); }

QVariantList LibrarySettings::autoBackupItems()
{
    return {Preferences::choice(QStringLiteral("off"), QStringLiteral("Off")), Preferences::choice(QStringLiteral("weekly"), QStringLiteral("Weekly")),
            Preferences::choice(QStringLiteral("monthly"), QStringLiteral("Monthly"))};
}

QVariantList LibrarySettings::recentHoursItems()
{
    return {Preferences::choice(0, QStringLiteral("Off")), Preferences::choice(6, QStringLiteral("6 h")), Preferences::choice(12, QStringLiteral("12 h")),
            Preferences::choice(24, QStringLiteral("24 h")), Preferences::choice(72, QStringLiteral("3 days"))};
}

QVariantList LibrarySettings::batchItems()
{
    QVariantList items;
    // Only the label follows the locale: 10000 may read "10,000", while the value stored stays the
    // plain number.
    for (int size : {10, 100, 1000, 10000})
        items << Preferences::choice(size, QLocale().toString(size));
    return items;
}

QString LibrarySettings::lastBackupText(const std::optional<QDateTime> &date)
{
    if (!date)
        return QStringLiteral("None yet");
    const QLocale locale;
    return locale.toString(date->date(), QLocale::ShortFormat) + QStringLiteral(", ")
        + locale.toString(date->time(), QLocale::ShortFormat);
}

QString LibrarySettings::lastBackupText() const { return lastBackupText(m_lastBackup); }

QString LibrarySettings::backUpTitle() const
{
    return m_backingUp ? QStringLiteral("Backing up\u2026") : QStringLiteral("Back Up Now");
}

void LibrarySettings::backUpNow()
{
    // The flag stays up until the backup's callback, so a second press meanwhile starts nothing
    // and counts no use.
    if (m_backingUp || !m_model)
        return;
    m_backingUp = true;
    emit backupChanged();
    FeatureUsage::shared().record(FeatureID::backUp);
    // The backup belongs to the model: it finishes when the window closes meanwhile.
    QCoro::connect(m_model->makeBackup(), this, [this] {
        // The date is asked for again rather than taken from the clock, and both members are set
        // before the one signal, so text and button change together.
        m_lastBackup = AppModel::lastBackupDate();
        m_backingUp = false;
        emit backupChanged();
    });
}

void LibrarySettings::rereadLastBackup()
{
    const std::optional<QDateTime> now = AppModel::lastBackupDate();
    // Signals only on a difference, so showing the page again without a new backup updates
    // nothing.
    if (now != m_lastBackup) {
        m_lastBackup = now;
        emit backupChanged();
    }
}

void LibrarySettings::showInFolder()
{
    DesktopOpener::openFolder(LibraryBackup::backupsFolder());
}
