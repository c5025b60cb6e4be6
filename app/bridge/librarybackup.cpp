#include "librarybackup.h"

#include "applescriptrunner.h"
#include "clock.h"
#include "isodate.h"
#include "jsonfile.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

namespace {

Q_LOGGING_CATEGORY(backupLog, "com.velstrad.Tavorin.Backup")

constexpr qsizetype columnCount = 8;
const QString backupPrefix = QStringLiteral("library-backup-");

QDateTime nowFrom(Clock *clock)
{
    return (clock ? clock->now() : QDateTime::currentDateTimeUtc()).toUTC();
}

// Encodes and writes the backup on the global pool; the future holds the error, if any.
// A backup belongs to the one attempt that made it: a failed write is told to the caller
// and not kept for a retry, which would write an old reading under an old time later.
// Built outside the coroutine: g++ 12 mishandles a capturing lambda that is a temporary
// of a co_await expression (its captures end up destroyed twice).
QFuture<std::exception_ptr> writeInBackground(LibraryBackup backup, QString path)
{
    return QtConcurrent::run([backup = std::move(backup), path = std::move(path)]() -> std::exception_ptr {
        try {
            JsonFile::writeRecord(path, QJsonDocument(backup.toJson()));
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
}

} // namespace

QJsonObject LibraryBackup::Entry::toJson() const
{
    return QJsonObject{
        {QStringLiteral("persistentID"), persistentID},
        {QStringLiteral("name"), name},
        {QStringLiteral("artist"), artist},
        {QStringLiteral("rating"), rating},
        {QStringLiteral("ratingKind"), ratingKind},
        {QStringLiteral("favorited"), favorited},
        {QStringLiteral("disliked"), disliked},
        {QStringLiteral("comment"), comment},
    };
}

QJsonObject LibraryBackup::toJson() const
{
    QJsonArray array;
    for (const Entry &entry : entries)
        array.append(entry.toJson());
    return QJsonObject{
        {QStringLiteral("createdAt"), IsoDate::toText(createdAt)},
        {QStringLiteral("trackCount"), trackCount},
        {QStringLiteral("entries"), array},
    };
}

QString LibraryBackup::backupsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tavorin/Backups");
}

QString LibraryBackup::fileName(const QDateTime &when)
{
    return backupPrefix
        + when.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss")) + QStringLiteral(".json");
}

QStringList LibraryBackup::prune(qsizetype keep)
{
    const QDir folder(backupsFolder());
    QStringList backups;
    for (const QString &name : folder.entryList(QDir::Files)) {
        if (name.startsWith(backupPrefix) && name.endsWith(QLatin1String("json")))
            backups.append(name);
    }
    // Plain text order (UTF-16 code units), not the locale's: the stamp sorts that way.
    std::sort(backups.begin(), backups.end());
    QStringList removed;
    for (qsizetype i = 0; i < backups.size() - qMax<qsizetype>(keep, 0); ++i) {
        const QString path = folder.filePath(backups[i]);
        if (JsonFile::remove(path))
            removed.append(path);
        else
            qCWarning(backupLog).noquote() << "Could not delete the old backup" << path;
    }
    return removed;
}

QList<LibraryBackup::Entry> LibraryBackup::entriesFromReply(const AppleEventDescriptor &reply)
{
    ReplyColumns columns = replyColumns(reply);
    if (qsizetype(columns.size()) != columnCount || !sameLength(columns))
        throw AppleScriptError::unexpectedResult(QStringLiteral("backup columns don't line up"));

    QList<Entry> entries;
    const qsizetype n = columns.front().size();
    entries.reserve(n);
    std::vector<AppleEventDescriptor> cells(columns.size());
    for (qsizetype row = 0; row < n; ++row) {
        for (std::size_t column = 0; column < cells.size(); ++column)
            cells[column] = columns[column].next();
        const auto at = [&](int position) -> const AppleEventDescriptor & {
            return cells[std::size_t(position - 1)];
        };
        entries.append(Entry{
            stringOrEmpty(at(1)), stringOrEmpty(at(2)), stringOrEmpty(at(3)), integerOrZero(at(4)),
            fourCharString(at(5)) == QLatin1String("kRtC") ? QStringLiteral("computed")
                                                           : QStringLiteral("user"),
            booleanOrFalse(at(6)), booleanOrFalse(at(7)), stringOrEmpty(at(8))});
    }
    return entries;
}

QCoro::Task<QString> LibraryBackup::make(Clock *clock, qsizetype *trackCount)
{
    QList<Entry> entries = co_await AppleScriptRunner::shared().run<QList<Entry>>(
        QStringLiteral("tell application \"Music\" to tell library playlist 1 of source 1 to return "
                       "{persistent ID of every track, name of every track, artist of every track, "
                       "rating of every track, rating kind of every track, favorited of every track, "
                       "disliked of every track, comment of every track}"),
        entriesFromReply);

    LibraryBackup backup;
    backup.createdAt = nowFrom(clock);
    backup.trackCount = entries.size();
    backup.entries = std::move(entries);
    const qsizetype count = backup.trackCount;

    // Clock readings stay on this thread; only encoding and the file write move off it.
    const QString path = backupsFolder() + QLatin1Char('/') + fileName(nowFrom(clock));
    const std::exception_ptr failure = co_await writeInBackground(std::move(backup), path);
    if (failure)
        std::rethrow_exception(failure);
    if (trackCount)
        *trackCount = count;
    co_return path;
}
