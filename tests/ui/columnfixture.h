#pragma once

// The now-playing column's tests on the window fixture's app model: songs by position in
// ID order, a song the player plays (a library song, or a streamed one) and a list in Up
// Next, all through the player stand-in and the queue engine.

#include "uimodelfixture.h"

#include "queueengine.h"
#include "releasemarker.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <algorithm>

class ColumnFixture : public QObject
{
    Q_OBJECT

public:
    explicit ColumnFixture(UiModelFixture &base, QObject *parent = nullptr) : QObject(parent), m_base(base)
    {
        m_ids = base.model->tracks().keys();
        std::sort(m_ids.begin(), m_ids.end());
    }

    [[nodiscard]] AppModel &model() const { return *m_base.model; }

    // The library song at this position in ID order.
    Q_INVOKABLE [[nodiscard]] QString songID(int index) const { return m_ids.value(index); }
    [[nodiscard]] Track track(int index) const { return model().tracks().value(songID(index)); }

    // The position of the first song whose Comments hold a release marker earlier than its
    // Year; -1 when there is none.
    Q_INVOKABLE [[nodiscard]] int songWithEarlierRelease() const
    {
        for (int i = 0; i < m_ids.size(); ++i) {
            const Track t = track(i);
            const auto marker = ReleaseMarker::year(t.comment);
            if (marker && t.year && *marker < *t.year)
                return i;
        }
        return -1;
    }

    // The position of the first song the library holds in at least two versions; -1.
    Q_INVOKABLE [[nodiscard]] int songWithVersions() const
    {
        for (int i = 0; i < m_ids.size(); ++i) {
            if (model().versions(track(i)).size() >= 2)
                return i;
        }
        return -1;
    }

    // The player plays the song, and the model is told.
    Q_INVOKABLE void play(int index)
    {
        const QString id = songID(index);
        m_base.standIn->withModel([id](PlayerModel &player) {
            const int slot = player.librarySlotsWithPersistentID(id).value(0, -1);
            player.playPlaylist(player.libraryPlaylistID(), player.trackAtSlot(slot).databaseID);
        });
        QCoro::waitFor(model().nowPlayingChanged(NowPlayingInfo{id, {}, {}, {}, QStringLiteral("Playing")}));
    }
    // A song that is not in the library plays.
    Q_INVOKABLE void playStreamed()
    {
        QCoro::waitFor(model().nowPlayingChanged(NowPlayingInfo{QStringLiteral("ABCDEF0123456789"),
                                                                QStringLiteral("Tide & Time"), QStringLiteral("Someone New"),
                                                                QStringLiteral("Open Water"), QStringLiteral("Playing")}));
    }
    // A song that is not in the library and has no album plays.
    Q_INVOKABLE void playStreamedWithoutAlbum()
    {
        QCoro::waitFor(model().nowPlayingChanged(NowPlayingInfo{QStringLiteral("ABCDEF0123456780"),
                                                                QStringLiteral("Loose Ends"), QStringLiteral("Mara Quell"),
                                                                QString(), QStringLiteral("Playing")}));
    }
    Q_INVOKABLE void stop()
    {
        QCoro::waitFor(model().nowPlayingChanged(NowPlayingInfo{std::nullopt, {}, {}, {}, QStringLiteral("Stopped")}));
    }
    // These songs (positions from `first`) go to the front of Up Next, in order.
    Q_INVOKABLE void queue(int first, int count)
    {
        QList<Track> songs;
        for (int i = first; i < first + count; ++i)
            songs << track(i);
        model().engine()->playNext(songs, QStringLiteral("Test"));
    }
    // The queue starts at once from the filters (Start, taking over from whatever plays)
    // and runs; false when it did not. The start is waited for to its end, also where the
    // list already ran: the engine's chain idle again with the list running. The bound is
    // for a start that never ends; a busy machine takes what it needs within it.
    Q_INVOKABLE bool startQueue()
    {
        QueueEngine *engine = model().engine();
        engine->runChained([engine] { return engine->start({}, true); });
        return QTest::qWaitFor(
            [engine] { return !engine->isBusy() && engine->status().kind == QueueEngine::StatusKind::running; },
            startBoundMs);
    }
    static constexpr int startBoundMs = 120000;
    // The model is told what the player plays now, as a player notification would.
    Q_INVOKABLE void followPlayer()
    {
        QString id;
        m_base.standIn->withModel([&id](PlayerModel &player) {
            if (const MusicTrack *track = player.currentTrack())
                id = track->persistentID;
        });
        QCoro::waitFor(model().nowPlayingChanged(
            NowPlayingInfo{id.isEmpty() ? std::nullopt : std::optional<QString>(id), {}, {}, {},
                           id.isEmpty() ? QStringLiteral("Stopped") : QStringLiteral("Playing")}));
    }
    Q_INVOKABLE [[nodiscard]] QStringList upNextIDs() const
    {
        QStringList ids;
        for (const Track &t : model().engine()->upcoming())
            ids << t.id;
        return ids;
    }
    // Back to the start: nothing selected, no search, the defaults the views read.
    Q_INVOKABLE void reset()
    {
        m_base.reset();
        model().setSelectedID(std::nullopt);
        QSettings settings;
        for (const char *key : {"showsGuruButton", "guruStarStyle", "crowdAsSongsPlay"})
            settings.remove(QLatin1String(key));
    }

private:
    UiModelFixture &m_base;
    QStringList m_ids;
};
