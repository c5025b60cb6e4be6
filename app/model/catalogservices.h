#pragma once

#include "discoverkeys.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The catalogue side: catalogue identities of the songs (song-ids.json) and their finder,
// the access state of the streaming catalogue and song links. The catalogue clients come
// with the catalogue features; until then there is no access (not authorised), no
// identity is found and no link is known. The index of a song's versions is
// Discover::versionIndex().

// A song's catalogue identity, kept in its stored form.
using SongIDRecord = QJsonObject;

class SongIDStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Persistent ID -> the song's record.
    [[nodiscard]] const QHash<QString, SongIDRecord> &records() const { return m_records; }
    // Assigning an equal map does nothing.
    void setRecords(const QHash<QString, SongIDRecord> &records);

signals:
    void recordsChanged();

private:
    QHash<QString, SongIDRecord> m_records;
};

// Finds catalogue identities for library songs; idle, never run.
class SongIDFinder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] std::optional<QDateTime> lastRun() const { return m_lastRun; }
    // Runs the finder over the store: without catalogue access nothing is found.
    QCoro::Task<> run(SongIDStore &store);

private:
    std::optional<QDateTime> m_lastRun;
};

// Whether the streaming catalogue may be used. Without the catalogue client nothing is
// authorised.
class AppleMusicAccess
{
public:
    [[nodiscard]] static AppleMusicAccess &shared();
    [[nodiscard]] bool isAuthorized() const { return false; }
    // Reads the authorisation and subscription state; asks the user only with `request`.
    QCoro::Task<> refresh(bool request);

private:
    AppleMusicAccess() = default;
};

namespace AppleCatalog {
// The catalogue link of a song by title and artist, or nothing when the catalogue has
// none. Without a catalogue client nothing is found.
[[nodiscard]] QCoro::Task<std::optional<QUrl>> songLink(QString title, QString artist);
} // namespace AppleCatalog
