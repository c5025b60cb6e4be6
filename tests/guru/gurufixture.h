#pragma once

// The engine on the in-process Music stand-in and a virtual clock, with a fake catalogue
// whose playlists reach the stand-in after the cloud's delay, a fake source of similar
// tracks and a small host holding the library, the identities and a queue engine.

#include "../bridge/awaittask.h"
#include "../bridge/standinfixture.h"
#include "../queue/testfolders.h"

#include "artworkcache.h"
#include "discovercatalog.h"
#include "guruhost.h"
#include "gurudiscover.h"
#include "queueengine.h"
#include "similartrackssource.h"

#include <QHash>
#include <QPointer>

#include <functional>

class FakeCatalog : public DiscoverCatalog
{
public:
    explicit FakeCatalog(StandInFixture &music) : m_music(music) {}

    bool authorised = true;
    QHash<QString, Neighbourhood> neighbourhoods;
    std::optional<QString> neighbourhoodFailure;
    QList<ArtistSongs> further;
    std::function<QList<CatalogCandidate>(const QString &term)> searcher;
    qint64 searchDelayMs = 0;
    int searchesInFlight = 0;
    int mostSearchesInFlight = 0;
    QStringList searchTerms;

    // Playlists: how long until one reaches the player, how many of its songs come
    // first (the rest arrive 40 s later), whether the player adds them to its library.
    qint64 cloudDelayMs = 12'000;
    std::optional<int> partial;
    bool addsToLibrary = false;
    std::optional<QString> createFailure;
    struct Made
    {
        QString name;
        QString description;
        QStringList ids;
    };
    QList<Made> made;
    QHash<QString, CatalogCandidate> songs; // catalogue ID -> song

    QCoro::Task<bool> requestAuthorization() override { co_return authorised; }

    QCoro::Task<QList<CatalogCandidate>> search(QString term, int limit) override
    {
        searchTerms.append(term);
        ++searchesInFlight;
        mostSearchesInFlight = std::max(mostSearchesInFlight, searchesInFlight);
        if (searchDelayMs > 0)
            co_await m_music.clock.sleep(searchDelayMs);
        --searchesInFlight;
        QList<CatalogCandidate> found = searcher ? searcher(term) : QList<CatalogCandidate>();
        co_return found.mid(0, limit);
    }

    QCoro::Task<std::optional<Neighbourhood>> neighbourhood(QString seedID, int) override
    {
        if (neighbourhoodFailure)
            throw AppleScriptError::unexpectedResult(*neighbourhoodFailure);
        if (!neighbourhoods.contains(seedID))
            co_return std::nullopt;
        co_return neighbourhoods.value(seedID);
    }

    // Search Further's look-up fails with what this throws.
    std::function<void()> furtherFailure;

    QCoro::Task<QList<ArtistSongs>> similarArtistSongs(QString, int ring, QSet<QString>, int) override
    {
        if (furtherFailure)
            furtherFailure();
        co_return ring <= 0 ? QList<ArtistSongs>() : further;
    }

    QCoro::Task<QString> createPlaylist(QString name, QString description, QStringList ids) override
    {
        if (createFailure)
            throw AppleScriptError::unexpectedResult(*createFailure);
        made.append({name, description, ids});
        arrive(name, ids);
        co_return QStringLiteral("p.1");
    }

    // Add to Library: a failure, or the song reaching the player's library after the
    // cloud's delay (with this persistent ID when one is given); never when no delay is set.
    std::optional<QString> addFailure;
    std::optional<qint64> addArrivalMs;
    std::optional<QString> addArrivalID;
    QStringList addedToLibrary;

    QCoro::Task<> addToLibrary(QString id) override
    {
        if (addFailure)
            throw AppleScriptError::unexpectedResult(*addFailure);
        addedToLibrary.append(id);
        if (addArrivalMs)
            arriveInLibrary(id);
        co_return;
    }

private:
    QCoro::Task<> arriveInLibrary(QString id)
    {
        co_await m_music.clock.sleep(*addArrivalMs);
        const CatalogCandidate song = songs.value(id);
        MusicTrack track;
        track.persistentID = addArrivalID.value_or(QString());
        track.name = song.title;
        track.artist = song.artist;
        track.album = song.album;
        track.duration = song.duration.value_or(180.0);
        track.inLibrary = true;
        m_music.standIn->withModel([&](PlayerModel &model) { model.addTrack(track); });
    }

    // The playlist shows up in the player after the cloud's delay, as a playlist of its
    // own whatever else bears its name; the rest of a partial one follows into it.
    QCoro::Task<> arrive(QString name, QStringList ids)
    {
        co_await m_music.clock.sleep(cloudDelayMs);
        const qsizetype first = partial ? std::min<qsizetype>(*partial, ids.size()) : ids.size();
        const qint64 playlistID = m_music.standIn->withModel([&](PlayerModel &model) { return model.addPlaylist(name).id; });
        addSongs(playlistID, ids.mid(0, first));
        if (first < ids.size()) {
            co_await m_music.clock.sleep(40'000);
            addSongs(playlistID, ids.mid(first));
        }
    }

    void addSongs(qint64 playlistID, const QStringList &ids)
    {
        m_music.standIn->withModel([&](PlayerModel &model) {
            for (const QString &id : ids) {
                const CatalogCandidate song = songs.value(id);
                MusicTrack track;
                track.name = song.title;
                track.artist = song.artist;
                track.album = song.album;
                track.duration = song.duration.value_or(180.0);
                track.inLibrary = addsToLibrary;
                const qint64 added = model.addTrack(track).databaseID;
                model.appendToPlaylist(playlistID, added);
            }
        });
    }

    StandInFixture &m_music;
};

class FakeSimilar : public SimilarTracksSource
{
public:
    Reply reply;
    QList<std::pair<QString, int>> asked; // title, limit
    QCoro::Task<Reply> similarTracks(QString, QString title, int limit) override
    {
        asked.append({title, limit});
        Reply r = reply;
        r.tracks = r.tracks.mid(0, limit);
        co_return r;
    }
};

class FakeHost : public GuruHost
{
public:
    explicit FakeHost(Clock *clock) : queue(clock) {}
    TracksByID library;
    QHash<QString, GuruHost::SongIdentity> records;
    std::optional<Track> playing;
    bool loaded = true;
    QueueEngine queue;
    ArtworkCache artwork;

    const TracksByID &tracks() const override { return library; }
    std::optional<SongIdentity> songIdentity(const QString &persistentID) const override
    {
        const auto record = records.constFind(persistentID);
        return record == records.cend() ? std::nullopt : std::optional(*record);
    }
    void forEachSongIdentity(const std::function<void(const QString &, const SongIdentity &)> &visit) const override
    {
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            visit(it.key(), *it);
    }
    std::optional<Track> nowPlaying() const override { return playing; }
    bool libraryIsLoaded() const override { return loaded; }
    QueueEngine *engine() const override { return const_cast<QueueEngine *>(&queue); }
    ArtworkCache *artworkCache() const override { return const_cast<ArtworkCache *>(&artwork); }
    void insertTrack(const Track &track) override { library.insert(track.id, track); }
    void flash(const QString &text) override { flashes.append(text); }

    QStringList flashes;

    void add(const Track &track) { library.insert(track.id, track); }
};

// Everything one engine test needs, made fresh per test function.
struct GuruBench
{
    TestFolders folders;
    StandInFixture music;
    FakeCatalog catalog{music};
    FakeSimilar similar;
    FakeHost host{&music.clock};
    GuruDiscover engine{&music.clock};

    GuruBench()
    {
        engine.setHost(&host);
        engine.setCatalog(&catalog);
        engine.setSimilarTracks(&similar);
        engine.seedRandom(7);
    }

    // Drives the task to its end: time jumps to the next sleeper only while no player
    // script is under way, so the player answers at the moment it was asked.
    template<class T>
    T run(QCoro::Task<T> task)
    {
        return AwaitTaskDetail::run(
            std::move(task),
            [this](const bool &done) {
                while (!done) {
                    if (AppleScriptRunner::shared().inFlight() == 0 && music.clock.sleeperCount() > 0)
                        music.clock.advanceToNextSleeper();
                    else
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                }
            },
            [] {});
    }

    static CatalogCandidate song(const QString &id, const QString &title, const QString &artist)
    {
        CatalogCandidate s;
        s.id = id;
        s.title = title;
        s.artist = artist;
        s.album = QStringLiteral("Album");
        s.duration = 200;
        return s;
    }
};
