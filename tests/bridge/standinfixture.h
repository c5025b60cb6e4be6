#pragma once

// The fixture of the bridge tests; any test in tests/bridge may use it. It makes the
// in-process Music stand-in on a virtual clock and installs it as the script runner's
// host for its lifetime, so the operations under test send their real script texts to
// it. Build the library with song() and addSong() (or standIn->loadJson()) before the
// first script; later, look at the player under the lock with standIn->withModel().
// scripts() lists the script texts sent, in order.

#include "applescriptrunner.h"
#include "clock.h"
#include "musicstandin.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Passes every script on to the stand-in and keeps its source, so tests can check which
// scripts were sent (and that none was). A reply filter, when set, sees each source and
// the stand-in's result and returns the result to hand on: a player that keeps something
// else than it was told, or fails at a given moment. It runs on the runner's worker.
class RecordingHost : public ScriptHost
{
public:
    using ReplyFilter = std::function<ScriptResult(const QString &source, ScriptResult result)>;

    explicit RecordingHost(ScriptHost *inner) : m_inner(inner) {}
    ScriptResult runScript(const QString &source) override
    {
        ReplyFilter filter;
        {
            QMutexLocker lock(&m_mutex);
            m_sources.append(source);
            filter = m_filter;
        }
        ScriptResult result = m_inner->runScript(source);
        return filter ? filter(source, std::move(result)) : result;
    }
    void setReplyFilter(ReplyFilter filter)
    {
        QMutexLocker lock(&m_mutex);
        m_filter = std::move(filter);
    }
    QStringList sources() const
    {
        QMutexLocker lock(&m_mutex);
        return m_sources;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_sources.clear();
    }

private:
    ScriptHost *m_inner;
    mutable QMutex m_mutex;
    QStringList m_sources;
    ReplyFilter m_filter;
};

class StandInFixture
{
public:
    StandInFixture()
        : standIn(std::make_unique<MusicStandIn>(&clock))
        , recorder(std::make_shared<RecordingHost>(standIn.get()))
    {
        // The stand-in is owned here, so it dies on its own thread.
        AppleScriptRunner::shared().setHost(recorder);
    }
    ~StandInFixture() { AppleScriptRunner::shared().setHost(nullptr); }
    StandInFixture(const StandInFixture &) = delete;
    StandInFixture &operator=(const StandInFixture &) = delete;

    // A library song with the given identity and plain defaults.
    static MusicTrack song(const QString &persistentID, const QString &name,
                           const QString &artist = QStringLiteral("Artist"))
    {
        MusicTrack track;
        track.persistentID = persistentID;
        track.name = name;
        track.artist = artist;
        track.album = QStringLiteral("Album");
        track.genre = QStringLiteral("Pop");
        track.duration = 200.0;
        track.dateAdded = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
        return track;
    }

    // Adds the track before any script runs; returns its database ID.
    qint64 addSong(MusicTrack track) { return standIn->model().addTrack(std::move(track)).databaseID; }

    // A copy of the library track with this persistent ID, read under the lock.
    MusicTrack stored(const QString &persistentID)
    {
        return standIn->withModel([&](PlayerModel &model) {
            const MusicTrack *track = model.libraryTrack(persistentID);
            return track ? *track : MusicTrack{};
        });
    }

    // The scripts sent so far, in order.
    QStringList scripts() const { return recorder->sources(); }

    VirtualClock clock;
    std::unique_ptr<MusicStandIn> standIn;
    std::shared_ptr<RecordingHost> recorder;
};
