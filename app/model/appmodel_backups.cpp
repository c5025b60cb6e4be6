#include "appmodel.h"

#include "librarybackup.h"
#include "plural.h"
#include "userdefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSettings>

// Automatic library backups: one at start-up when the schedule says one is due, then the
// backups folder is pruned to the newest five; and the manual backup behind the menu.

namespace {

const QString autoBackupKey = QStringLiteral("autoBackup");

// Seconds between automatic backups of a schedule; none for off or anything unknown.
std::optional<qint64> backupInterval(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString schedule = stored.toString();
    if (schedule == u"weekly")
        return 604800;
    if (schedule == u"monthly")
        return 2592000; // thirty days, not a calendar month
    return std::nullopt;
}

} // namespace

QCoro::Task<> AppModel::autoBackupIfDue()
{
    const std::optional<qint64> interval = backupInterval(userDefaults().value(autoBackupKey));
    if (!interval)
        co_return;
    if (const std::optional<QDateTime> last = lastBackupDate(); last && last->msecsTo(now()) < *interval * 1000)
        co_return;
    QPointer<AppModel> self(this);
    co_await makeBackup();
    // Also after a failed backup: the old ones are pruned either way.
    if (self)
        pruneBackups();
}

QCoro::Task<> AppModel::makeBackup()
{
    QPointer<AppModel> self(this);
    qsizetype count = 0;
    QString path;
    try {
        path = co_await LibraryBackup::make(m_clock, &count);
    } catch (const std::exception &error) { // an Error's what() is its description
        if (self)
            flashError(QStringLiteral("Backup failed: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    if (self)
        flash(QStringLiteral("Backup saved: ") + QLocale().toString(qint64(count)) + u' ' + Plural::word(qint64(count), QStringLiteral("song")) + QStringLiteral(" \u2192 ")
              + QFileInfo(path).fileName());
}

std::optional<QDateTime> AppModel::lastBackupDate()
{
    // Only the backups count, the files that prune() keeps and deletes: other files of the
    // folder (the lists of deleted 1-star songs) do not put the next backup off. A missing
    // folder lists nothing.
    const QFileInfoList entries = QDir(LibraryBackup::backupsFolder())
                                      .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::optional<QDateTime> latest;
    for (const QFileInfo &entry : entries) {
        if (!entry.fileName().startsWith(u"library-backup-") || !entry.fileName().endsWith(u"json"))
            continue;
        const QDateTime modified = entry.lastModified();
        if (modified.isValid() && (!latest || modified > *latest))
            latest = modified;
    }
    return latest;
}

void AppModel::pruneBackups()
{
    LibraryBackup::prune(LibraryBackup::keptBackups);
}

// ---- For QML.

void AppModel::backUpNow()
{
    detach(makeBackup());
}
