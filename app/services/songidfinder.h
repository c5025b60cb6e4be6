#pragma once

#include "catalogsong.h"
#include "songidrecord.h"
#include "track.h"
#include "tracksbyid.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppleMusicCatalog;
class Clock;
class SongIDStore;

// Gives library songs their catalogue identity: the library's own catalogue links, the
// catalogue details of the linked songs, then a search for the songs still without one,
// best-rated first. One run at a time; the user may pause it between steps.
class SongIDFinder : public QObject
{
    Q_OBJECT
    // {kind: "readingLibrary"|"fetchingDetails"|"searching"|"failed"|"idle", done, of, message}
    Q_PROPERTY(QVariantMap phase READ phaseMap NOTIFY phaseChanged)
    Q_PROPERTY(QString lastRun READ lastRunText NOTIFY lastRunChanged)
    Q_PROPERTY(bool pauseRequested READ pauseRequested WRITE setPauseRequested NOTIFY pauseRequestedChanged)
public:
    struct Phase
    {
        enum class Kind { readingLibrary, fetchingDetails, searching, failed, idle };
        Kind kind = Kind::idle;
        int done = 0; // readingLibrary: songs read so far
        int of = 0;
        QString message; // failed
        friend bool operator==(const Phase &, const Phase &) = default;
    };
    static inline const QString noPermissionText = QStringLiteral(
        "Tavorin isn't allowed to use Apple Music (its tokens in the desktop's keyring are missing or were refused).");

    // Without a catalogue the process's shared one is used.
    explicit SongIDFinder(AppleMusicCatalog *catalog, Clock *clock, QObject *parent = nullptr);

    // Where a run reads the current library and writes its activity lines.
    void setLibrary(std::function<TracksByID()> tracks, std::function<void(const QString &)> log);

    [[nodiscard]] const Phase &phase() const { return m_phase; }
    [[nodiscard]] const std::optional<QString> &lastRun() const { return m_lastRun; }
    [[nodiscard]] bool pauseRequested() const { return m_pauseRequested; }
    void setPauseRequested(bool requested);
    [[nodiscard]] bool isRunning() const;

    // One run over the store; never throws (a failure ends in the failed phase).
    QCoro::Task<> run(SongIDStore &store, bool search, bool authorize);
    // The record a catalogue search gives the song; stores nothing. Throws CatalogError
    // when a query fails twice in a row.
    QCoro::Task<SongIDRecord> searchRecord(Track track);
    // Finds the song's identity again: by its library link, else by a search. The old
    // record stays until a new one is found, so a failure loses nothing.
    QCoro::Task<> rematch(Track track, SongIDStore &store);
    // Copies a catalogue song's details into the record (nothing when there is none).
    static void fillRecord(std::optional<SongIDRecord> &record, const CatalogSong &song, const QDateTime &now);

signals:
    void phaseChanged();
    void lastRunChanged();
    void pauseRequestedChanged();

private:
    [[nodiscard]] QVariantMap phaseMap() const;
    [[nodiscard]] QString lastRunText() const { return m_lastRun.value_or(QString()); }
    void setPhase(const Phase &phase);
    void log(const QString &line) const;
    [[nodiscard]] AppleMusicCatalog &catalog() const;
    [[nodiscard]] TracksByID tracks() const;
    QCoro::Task<QList<CatalogSong>> searchWithRetry(QString term, int limit);
    // Steps of a run; false when the run ended (failed or paused).
    QCoro::Task<bool> readLinks(SongIDStore &store);
    QCoro::Task<bool> fetchDetails(SongIDStore &store);
    QCoro::Task<bool> searchSongs(SongIDStore &store);
    void finish(SongIDStore &store);
    void fail(SongIDStore &store, const QString &message);

    AppleMusicCatalog *m_catalog;
    Clock *m_clock;
    std::function<TracksByID()> m_tracks;
    std::function<void(const QString &)> m_log;
    Phase m_phase;
    std::optional<QString> m_lastRun;
    bool m_pauseRequested = false;
    // Of the run in progress.
    qint64 m_startMs = 0;
    int m_detailFailures = 0;
    std::optional<QString> m_firstFailure;
};
