#pragma once

// The queue engine against the real bridge on the in-process Music stand-in, in virtual
// time. The harness plays the part of the app model: it hands the library (read through
// the library reader) to the engine and appends a tick at every player notification.
// Time moves only through advance(), from one sleeper's deadline to the next, and the
// engine is let settle (no operation on the player left) at every step, so a run is the
// same every time.

#include "../bridge/awaittask.h"

#include "applescriptrunner.h"
#include "clock.h"
#include "libraryreader.h"
#include "musicstandin.h"
#include "queueengine.h"
#include "queuesession.h"
#include "testfolders.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Forwards every script to the stand-in and keeps a count of what ran; can make scripts
// that contain a given text fail, as the player does when something goes wrong.
class RecordingHost : public ScriptHost
{
public:
    explicit RecordingHost(std::shared_ptr<MusicStandIn> standIn) : m_standIn(std::move(standIn)) {}

    ScriptResult runScript(const QString &source) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_sources.append(source);
            if (!m_failing.isEmpty() && source.contains(m_failing) && m_failuresLeft != 0) {
                if (m_failuresLeft > 0)
                    --m_failuresLeft;
                return std::unexpected(ScriptError{-1728, QStringLiteral("Can't get the playlist.")});
            }
        }
        return m_standIn->runScript(source);
    }

    // Scripts containing this text fail until cleared with an empty text, or only the
    // next `times` of them.
    void failScriptsContaining(const QString &text, int times = -1)
    {
        QMutexLocker lock(&m_mutex);
        m_failing = text;
        m_failuresLeft = times;
    }

    int count(const QString &text) const
    {
        QMutexLocker lock(&m_mutex);
        return int(std::count_if(m_sources.cbegin(), m_sources.cend(),
                                 [&text](const QString &source) { return source.contains(text); }));
    }

private:
    std::shared_ptr<MusicStandIn> m_standIn;
    mutable QMutex m_mutex;
    QStringList m_sources;
    QString m_failing;
    int m_failuresLeft = -1; // below 0: no end
};

// One song of a test library.
struct SongSpec
{
    QString title;
    QString artist;
    QString genre = QStringLiteral("Pop");
    double duration = 240.0;
    QDateTime playedDate; // invalid: never
    bool favorited = false;
};

// Virtual time for a player on the stand-in: sleepers that act at a clock reading, and
// one kept just after the playing song's end, so that the player moves on (and
// notifies) at that time, not later.
class PlayerTimeline
{
public:
    PlayerTimeline(VirtualClock &clock, MusicStandIn &standIn) : m_clock(clock), m_standIn(standIn) {}

    // Calls `done` when the clock reaches `at`.
    void sleepUntil(qint64 at, std::function<void()> done)
    {
        [](Clock *clock, qint64 ms, std::function<void()> then) -> QCoro::Task<> {
            co_await clock->sleep(ms);
            then();
        }(&m_clock, at - m_clock.monotonicMs(), std::move(done));
    }

    // Makes sure a sleeper wakes just after the playing song's end.
    void armSongEnd()
    {
        const std::optional<qint64> left = m_standIn.msUntilSongEnd();
        if (!left)
            return;
        const qint64 at = m_clock.monotonicMs() + *left + 1;
        if (at == m_songEndArmed)
            return;
        m_songEndArmed = at;
        sleepUntil(at, [this] { m_standIn.catchUp(); });
    }

private:
    VirtualClock &m_clock;
    MusicStandIn &m_standIn;
    qint64 m_songEndArmed = -1;
};

class QueueHarness
{
public:
    static constexpr qint64 second = 1000;

    // Which text of a script shows what it does.
    static inline const QString fillScript = QStringLiteral("delete every track of q");
    static inline const QString switchScript = QStringLiteral("set volumeBefore to sound volume");

    // `songs` songs by 8 artists, 3 to 5 minutes long, half Pop and half Rock.
    explicit QueueHarness(int songs = 40, QList<SongSpec> specs = {})
        : clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC))
        , standIn(std::make_shared<MusicStandIn>(&clock))
        , host(std::make_shared<RecordingHost>(standIn))
        , engine(&clock)
    {
        if (specs.isEmpty())
            specs = defaultSongs(songs);
        for (qsizetype i = 0; i < specs.size(); ++i) {
            const SongSpec &spec = specs.at(i);
            MusicTrack track;
            track.persistentID = idOf(int(i));
            track.name = spec.title;
            track.artist = spec.artist;
            track.album = spec.artist + QStringLiteral(" Album");
            track.genre = spec.genre;
            track.duration = spec.duration;
            track.trackNumber = int(i % 12) + 1;
            track.playedDate = spec.playedDate;
            track.favorited = spec.favorited;
            track.dateAdded = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
            standIn->model().addTrack(track);
        }
        standIn->model().setSoundVolume(70);
        AppleScriptRunner::shared().setHost(host);
        QObject::connect(standIn.get(), &MusicStandIn::playerInfo, &engine, [this] {
            engine.runChained([this] { return engine.tick(); });
        });
        engine.seedRandom(7);
        library = awaitTask(LibraryReader::tracks());
    }

    ~QueueHarness()
    {
        settle();
        AppleScriptRunner::shared().setHost(nullptr);
    }

    static QString idOf(int index) { return QStringLiteral("A1B2C3D4%1").arg(index, 8, 16, QLatin1Char('0')).toUpper(); }

    static QList<SongSpec> defaultSongs(int count)
    {
        QList<SongSpec> specs;
        for (int i = 0; i < count; ++i)
            specs.append({QStringLiteral("Song %1").arg(i), QStringLiteral("Artist %1").arg(i % 8),
                          i % 2 ? QStringLiteral("Rock") : QStringLiteral("Pop"), 180.0 + (i * 37) % 120, {}, false});
        return specs;
    }

    // Hands the library to the engine, as the app model's load does.
    void loadLibrary() { engine.loadLibrary(library); }

    // Lets everything that is due run: queued notifications, woken tasks, the chain.
    void settle()
    {
        for (int round = 0; round < 10000; ++round) {
            while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) {
            }
            if (!engine.isBusy()) {
                if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents) && !engine.isBusy())
                    return;
                continue;
            }
            awaitTask(engine.settled());
        }
        QFAIL("the engine never settled");
    }

    // Appends an operation to the engine's chain, as a button would, and lets it run.
    void chain(QueueEngine::Operation operation)
    {
        engine.runChained(std::move(operation));
        settle();
    }
    void start() { chain([this] { return engine.start({}, false); }); }
    void tick() { chain([this] { return engine.tick(); }); }

    // Lets ms of virtual time pass, counted from the clock as it reads now: every sleeper
    // wakes at its time, the player moves on through its songs and the engine follows.
    // Scripts that run while the engine settles take time of their own; that time is part
    // of the ms, not added to it.
    void advance(qint64 ms) { advanceTo(clock.monotonicMs() + ms); }
    void advanceSeconds(double seconds) { advance(qint64(seconds * 1000)); }

    // Lets virtual time run to the clock reading `target` (ms). When settling has already
    // taken the clock there or past it, nothing more passes.
    void advanceTo(qint64 target)
    {
        settle();
        if (clock.monotonicMs() >= target)
            return;
        bool reached = false;
        sleepUntil(target, [&reached] { reached = true; });
        while (!reached) {
            armSongEnd();
            clock.advanceToNextSleeper();
            settle();
        }
    }

    // ---- The player.

    struct Player
    {
        QString currentID;    // empty when stopped
        QString playlist;     // the current playlist's name
        PlayerState state = PlayerState::Stopped;
        double position = 0;
        double duration = 0;
        int volume = 0;
    };

    Player player()
    {
        return standIn->withModel([](PlayerModel &model) {
            Player now;
            now.state = model.playerState();
            if (const MusicTrack *track = model.currentTrack()) {
                now.currentID = track->persistentID;
                now.duration = track->duration;
            }
            if (const UserPlaylist *list = model.playlist(model.currentPlaylistID()))
                now.playlist = list->name;
            now.position = model.playerPosition();
            now.volume = model.soundVolume();
            return now;
        });
    }

    // The persistent IDs in a twin playlist.
    QStringList twin(int slot)
    {
        return standIn->withModel([slot](PlayerModel &model) {
            QStringList ids;
            if (UserPlaylist *list = model.playlistByName(TwinQueue::names().at(slot))) {
                for (const qint64 id : std::as_const(list->trackIDs))
                    ids.append(model.track(id)->persistentID);
            }
            return ids;
        });
    }

    // Plays the library from the song at `index`, `position` seconds in: a song the
    // player chose itself.
    void playForeign(int index, double position = 0)
    {
        standIn->withModel([index, position](PlayerModel &model) {
            const int slot = model.librarySlotsWithPersistentID(idOf(index)).value(0, -1);
            model.playPlaylist(model.libraryPlaylistID(), model.trackAtSlot(slot).databaseID);
            model.setPlayerPosition(position);
        });
        settle();
    }

    // Player commands as the user gives them in the player itself.
    void inPlayer(const std::function<void(PlayerModel &)> &command)
    {
        standIn->withModel(command);
        settle();
    }

    // The database ID of library song `index` in the player.
    static qint64 databaseIDOf(PlayerModel &model, int index)
    {
        const int slot = model.librarySlotsWithPersistentID(idOf(index)).value(0, -1);
        return model.trackAtSlot(slot).databaseID;
    }

    // Makes the twin hold exactly these library songs (by index), as if filled earlier.
    void makeTwin(int slot, const QList<int> &indexes)
    {
        inPlayer([slot, &indexes](PlayerModel &model) {
            QList<qint64> ids;
            for (const int index : indexes)
                ids.append(databaseIDOf(model, index));
            const QString name = TwinQueue::names().at(slot);
            if (UserPlaylist *twin = model.playlistByName(name))
                twin->trackIDs = ids;
            else
                model.addPlaylist(name, ids);
        });
    }

    // The user plays a twin in the player itself, from the entry with this persistent ID
    // (its first entry when empty).
    void playTwinInPlayer(int slot, const QString &fromID = {})
    {
        inPlayer([slot, &fromID](PlayerModel &model) {
            UserPlaylist *twin = model.playlistByName(TwinQueue::names().at(slot));
            qint64 start = 0;
            for (const qint64 id : std::as_const(twin->trackIDs)) {
                if (!fromID.isEmpty() && model.track(id)->persistentID == fromID) {
                    start = id;
                    break;
                }
            }
            model.playPlaylist(twin->id, start);
        });
    }

    static QStringList idsOf(const QList<Track> &tracks)
    {
        QStringList ids;
        for (const Track &track : tracks)
            ids.append(track.id);
        return ids;
    }

    // An edit at the front of Up Next: the song at `position` is played next. Returns it.
    Track playNextEdit(int position = 5)
    {
        const Track song = engine.upcoming().at(position);
        engine.playNext(song.id);
        settle();
        return song;
    }

    // Starts the queue from the matches and checks that it runs.
    void startRunning()
    {
        loadLibrary();
        start();
        QCOMPARE(engine.status(), QueueEngine::Status::running());
    }

    // The position the player's song is at, and how long it has left.
    double remaining()
    {
        const Player now = player();
        return now.duration - now.position;
    }

    // Lines of the log that contain the text.
    QStringList logLines(const QString &text) const { return engine.log().filter(text); }

    TestFolders folders; // first: set up before the engine reads anything
    VirtualClock clock;
    std::shared_ptr<MusicStandIn> standIn;
    std::shared_ptr<RecordingHost> host;
    QueueEngine engine;
    QList<Track> library;

private:
    void sleepUntil(qint64 at, std::function<void()> done) { m_timeline.sleepUntil(at, std::move(done)); }
    void armSongEnd() { m_timeline.armSongEnd(); }

    PlayerTimeline m_timeline{clock, *standIn};
};
