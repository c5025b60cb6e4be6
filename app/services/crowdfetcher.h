#pragma once

#include "track.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class AppleCatalog;
class Clock;
class CrowdStore;
struct CrowdRecord;
class LastFm;

// Works through a batch of songs and fetches each one's crowd data (Last.fm numbers, tags
// and artist facts, and the Apple genre when asked) into the crowd store, saving
// crowd.json as it goes. Calibration songs (rated ones, Last.fm only) can lead the batch.
// Also fetches single songs for the look-ahead. The pace is the clients'.
class CrowdFetcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)
    Q_PROPERTY(int done READ done NOTIFY progressChanged)
    Q_PROPERTY(int appleFound READ appleFound NOTIFY progressChanged)
    Q_PROPERTY(int lastfmFound READ lastfmFound NOTIFY progressChanged)
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY progressChanged)
    Q_PROPERTY(QStringList log READ log NOTIFY logChanged)
    Q_PROPERTY(int batchCalibration READ batchCalibration NOTIFY batchChanged)
    Q_PROPERTY(int batchSongs READ batchSongs NOTIFY batchChanged)
    Q_PROPERTY(QStringList batchIDs READ batchIDs NOTIFY batchChanged)
public:
    enum class State { idle, running, paused, finished };
    Q_ENUM(State)

    struct Item
    {
        Track track;
        bool apple = false;
    };
    using Completion = std::function<void()>;

    static constexpr int saveEvery = 20;
    static constexpr int calibrationTarget = 200;

    CrowdFetcher(LastFm *lastfm, AppleCatalog *catalog, Clock *clock, QObject *parent = nullptr);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] int total() const { return m_total; }
    [[nodiscard]] int done() const { return m_done; }
    [[nodiscard]] int appleFound() const { return m_appleFound; }
    [[nodiscard]] int lastfmFound() const { return m_lastfmFound; }
    [[nodiscard]] QString currentLabel() const { return m_currentLabel; }
    [[nodiscard]] const QStringList &log() const { return m_log; }
    [[nodiscard]] int batchCalibration() const { return m_batchCalibration; }
    [[nodiscard]] int batchSongs() const { return m_batchSongs; }
    [[nodiscard]] const QStringList &batchIDs() const { return m_batchIDs; }
    [[nodiscard]] const QList<Item> &queue() const { return m_queue; }
    [[nodiscard]] bool isRunning() const { return m_state == State::running; }
    [[nodiscard]] LastFm *lastfm() const;
    [[nodiscard]] AppleCatalog *catalog() const;

    // Starts a batch: the calibration songs (Last.fm only), then the songs asked for.
    // Ignored while running; from paused the old queue is dropped.
    void start(const QList<Track> &items, const QList<Track> &calibration, bool apple, CrowdStore *store, Completion completion);
    void pause();
    void resume(CrowdStore *store, Completion completion);
    // One song's crowd data, at once, beside any batch: the Last.fm failure text, or
    // nothing on success (also when Last.fm does not know the song).
    QCoro::Task<std::optional<QString>> fetchOne(Track track, CrowdStore *store);

    [[nodiscard]] static QList<Track> unfetched(const QList<Track> &songs, const CrowdStore &store);
    [[nodiscard]] static QList<Track> calibrationSongs(const QList<Track> &songs, const CrowdStore &store);
    [[nodiscard]] static double estimatedSeconds(const QList<Track> &items, const QList<Track> &calibration, bool apple,
                                                 const CrowdStore &store);

signals:
    void stateChanged();
    void progressChanged();
    void logChanged();
    void batchChanged();

private:
    QCoro::Task<> run(QPointer<CrowdStore> store, Completion completion, quint64 worker);
    QCoro::Task<std::optional<QString>> appleGenre(Track track, QPointer<CrowdStore> store);
    // The Last.fm step; a missing key pauses the batch only when the batch asked.
    QCoro::Task<std::optional<QString>> fetchLastFM(Track track, CrowdRecord *record, QPointer<CrowdStore> store, bool batch);
    void appendLog(const QString &text);
    void setState(State state);
    void setCurrentLabel(const QString &label);
    void bump(int &counter);

    QPointer<LastFm> m_lastfm;
    QPointer<AppleCatalog> m_catalog;
    Clock *m_clock;
    State m_state = State::idle;
    int m_total = 0;
    int m_done = 0;
    int m_appleFound = 0;
    int m_lastfmFound = 0;
    QStringList m_log;
    QString m_currentLabel;
    int m_batchCalibration = 0;
    int m_batchSongs = 0;
    QStringList m_batchIDs;
    QList<Item> m_queue;
    quint64 m_worker = 0; // the current worker; older ones stop at their next check
    int m_activeWorkers = 0;
};
