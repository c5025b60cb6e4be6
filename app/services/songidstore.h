#pragma once

#include "songidrecord.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The catalogue identity of every library song, by persistent ID, kept in
// <data folder>/song-ids.json.
class SongIDStore : public QObject
{
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("song-ids.json");

    explicit SongIDStore(QObject *parent = nullptr);

    // The folder of the file (the app's data folder), asked at every read and write.
    void setFolder(std::function<QString()> folder) { m_folder = std::move(folder); }
    [[nodiscard]] QString path() const;

    [[nodiscard]] const QHash<QString, SongIDRecord> &records() const { return m_records; }
    // Assigning an equal map does nothing.
    void setRecords(const QHash<QString, SongIDRecord> &records);
    [[nodiscard]] std::optional<SongIDRecord> record(const QString &persistentID) const;
    // Stores the record, or removes the entry when there is none.
    void setRecord(const std::optional<SongIDRecord> &record, const QString &persistentID);
    void removeRecord(const QString &persistentID) { setRecord(std::nullopt, persistentID); }

    // Reads the file into an empty store. Damaged records are left out; a file that was
    // not read whole is first kept aside as song-ids.unreadable-<time>.json, so the next
    // save cannot destroy what it still holds. Returns whether anything was read.
    bool load();
    // Writes every record atomically. A failure is logged; the records stay in memory,
    // and the file keeps what it held.
    bool save();

    // Catalogue ID -> the persistent IDs among these keys whose record carries it, each
    // list in the order of the keys. Keys without a record or catalogue ID are skipped.
    [[nodiscard]] QHash<QString, QStringList> groupByCatalogID(const QStringList &persistentIDs) const;

signals:
    void recordsChanged();

private:
    std::function<QString()> m_folder;
    QHash<QString, SongIDRecord> m_records;
    bool m_blocked = false; // an unreadable file could not be kept aside: never overwrite it
};
