/*
 * Maps persistent IDs to records in memory and moves the whole map to and from one JSON file. load
 * fills the map through setRecords, so listeners of recordsChanged hear of it like any other
 * change, and save encodes everything held. Changes reach the disk only when save is called. Once
 * load has set m_blocked, save refuses to write and the file stays as it is.
 */
#include "songidstore.h"

#include "atomicwrite.h"
#include "jsonfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcSongIDStore, "com.velstrad.Tavorin.SongIDs")

SongIDStore::SongIDStore(QObject *parent)
    : QObject(parent)
    , m_folder([] {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavorin");
    })
{
}

QString SongIDStore::path() const { return m_folder() + u'/' + fileName; }

void SongIDStore::setRecords(const QHash<QString, SongIDRecord> &records)
{
    if (m_records == records)
        return;
    m_records = records;
    emit recordsChanged();
}

std::optional<SongIDRecord> SongIDStore::record(const QString &persistentID) const
{
    const auto found = m_records.constFind(persistentID);
    return found == m_records.constEnd() ? std::nullopt : std::optional(*found);
}

void SongIDStore::setRecord(const std::optional<SongIDRecord> &record, const QString &persistentID)
{
    // Storing a record signals even when it equals the one held; removing signals only when an
    // entry was there.
    if (record)
        m_records.insert(persistentID, *record);
    else if (!m_records.remove(persistentID))
        return;
    emit recordsChanged();
}

bool SongIDStore::load()
{
    // Records already in memory are never replaced by the file's.
    if (!m_records.isEmpty())
        return false;
    const auto bytes = AtomicWrite::read(path());
    if (!bytes) {
        // Not there yet is the usual case; anything else under the name (a pipe, a folder,
        // a file the user may not read) is said and never written over.
        if (bytes.error().code != ENOENT) {
            m_blocked = true;
            qCWarning(lcSongIDStore).noquote()
                << QStringLiteral("song-ids.json could not be read (%1); it will not be overwritten")
                       .arg(bytes.error().text);
        }
        return false;
    }
    const SongIDFile::Decoded decoded = SongIDFile::decode(*bytes);
    // One skipped record is enough to count as not whole, because the next save writes only what
    // was decoded.
    if (!decoded.readable || decoded.skipped > 0) {
        // The name carries the UTC time to the second. QFile::copy does not overwrite, so a copy
        // already under that name makes it fail, and saving is then blocked.
        const QString aside = m_folder() + QStringLiteral("/song-ids.unreadable-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".json");
        if (QFile::copy(path(), aside)) {
            qCWarning(lcSongIDStore).noquote()
                << QStringLiteral("song-ids.json could not be read whole (%1 records left out); kept aside as %2")
                       .arg(decoded.readable ? decoded.skipped : -1)
                       .arg(aside);
        } else {
            m_blocked = true;
            qCWarning(lcSongIDStore) << "song-ids.json could not be read whole nor kept aside; it will not be overwritten";
        }
    }
    // The records that could be decoded are used even when saving is blocked.
    setRecords(decoded.records);
    return !decoded.records.isEmpty();
}

bool SongIDStore::save()
{
    if (m_blocked) {
        qCWarning(lcSongIDStore) << "Song IDs not saved: song-ids.json holds records that could not be read";
        return false;
    }
    try {
        JsonFile::writeBytes(path(), SongIDFile::encode(m_records));
        return true;
    } catch (const JsonFile::WriteError &error) {
        qCWarning(lcSongIDStore).noquote() << QStringLiteral("Song IDs not saved: %1").arg(error.description());
        return false;
    }
}

QHash<QString, QStringList> SongIDStore::groupByCatalogID(const QStringList &persistentIDs) const
{
    QHash<QString, QStringList> groups;
    for (const QString &id : persistentIDs) {
        // An ID listed twice in the keys appears twice in its group.
        const auto found = m_records.constFind(id);
        if (found != m_records.constEnd() && found->catalogID)
            groups[*found->catalogID].append(id);
    }
    return groups;
}
