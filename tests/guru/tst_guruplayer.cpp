#include "gurubench.h"
#include "twinqueue.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace GuruSetup;

namespace {

QStringList playlistNames(GuruBench &b)
{
    return b.music.standIn->withModel([](PlayerModel &model) {
        QStringList names;
        for (const UserPlaylist &p : model.playlists())
            names.append(p.name);
        return names;
    });
}

// The name the engine gives a playlist it makes now: the prefix and the time of day.
QString timedName(GuruBench &b, const QString &prefix)
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(u't').replace(u"()"_s, QString());
    return prefix + locale.toString(b.music.clock.now().toLocalTime().time(), format.trimmed());
}

// The playlist of that persistent ID is still there with that name and those songs alone.
bool playlistKept(GuruBench &b, const QString &persistentID, const QString &name, const QList<qint64> &songs)
{
    return b.music.standIn->withModel([&](PlayerModel &model) {
        for (const UserPlaylist &p : model.playlists())
            if (p.persistentID == persistentID)
                return p.name == name && p.trackIDs == songs;
        return false;
    });
}

// The rows of a test run once with Play and once with Play Next.
void playOrPlayNext()
{
    QTest::addColumn<bool>("playNext");
    QTest::newRow("Play") << false;
    QTest::newRow("Play Next") << true;
}

// A round of playing from the Discover list, a second after the round before: Play, or
// Play Next of the round's song.
void playRound(GuruBench &b, bool playNext, int round)
{
    if (round > 0)
        b.music.clock.advance(1000);
    if (playNext)
        b.run(b.engine.playNext(b.engine.list().value(round)));
    else
        b.run(b.engine.play({}));
}

// Runs the action once the virtual clock has moved on by `ms`.
QCoro::Task<> after(StandInFixture &music, qint64 ms, std::function<void()> action)
{
    co_await music.clock.sleep(ms);
    action();
}

} // namespace

class TestGuruPlayer : public QObject
{
    Q_OBJECT
private slots:
    // The engine's record of its own playlists lives in the settings; every stand-in
    // numbers its playlists alike, so a record left by one test would name another's.
    void init()
    {
        QSettings().remove(u"guruOwnPlaylists"_s);
        QSettings().remove(u"guruMadePlaylists"_s);
    }

    void libraryCheck()
    {
        GuruBench b;
        b.music.addSong(StandInFixture::song(u"A000000000000001"_s, u"One"_s));
        b.music.addSong(StandInFixture::song(u"A000000000000002"_s, u"Two"_s));
        QVERIFY(b.run(b.engine.idsInLibrary({})).isEmpty());
        QVERIFY(b.music.scripts().isEmpty());
        // Not in the library, kept in order; a malformed ID never reaches the script.
        const QStringList found = b.run(b.engine.idsInLibrary(
            {u"A000000000000002"_s, u"B000000000000009"_s, u"A000000000000001\" & \"x"_s, u"A000000000000001"_s}));
        QCOMPARE(found, (QStringList{u"A000000000000002"_s, u"A000000000000001"_s}));
        QCOMPARE(b.music.scripts().size(), 1);
        QVERIFY(!b.music.scripts().first().contains(u"& \\\"x"_s));
    }

    void playlistRead()
    {
        GuruBench b;
        QVERIFY(b.run(b.engine.playlistTracks(u"Nothing"_s)).isEmpty());
        b.music.standIn->withModel([](PlayerModel &model) {
            MusicTrack t = StandInFixture::song(u"A000000000000001"_s, u"One"_s, u"Ann"_s);
            t.duration = 0;
            const qint64 id = model.addTrack(t).databaseID;
            model.addPlaylist(u"Mine \"quoted\" \\ name"_s, {id});
            model.addPlaylist(u"Empty"_s);
        });
        QVERIFY(b.run(b.engine.playlistTracks(u"Empty"_s)).isEmpty());
        const QList<Track> read = b.run(b.engine.playlistTracks(u"Mine \"quoted\" \\ name"_s));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].id, u"A000000000000001"_s);
        QCOMPARE(read[0].artist, u"Ann"_s);
        QCOMPARE(read[0].duration, 0.0);
        QVERIFY(read[0].isEnabled && read[0].isPlayable);
    }

    // The wait: complete at once, partial after 30 s, progress from 10 s, limit 180 s.
    void wait_data()
    {
        QTest::addColumn<qint64>("delay");
        QTest::addColumn<int>("partial"); // -1: all at once
        QTest::addColumn<int>("expected"); // songs read; -1: not arrived
        QTest::addColumn<int>("firstReport"); // seconds; -1: none
        QTest::addColumn<qint64>("endsAfterAtLeast");

        QTest::newRow("already there") << qint64(0) << -1 << 3 << -1 << qint64(0);
        QTest::newRow("after 8 s, no report") << qint64(8000) << -1 << 3 << -1 << qint64(8000);
        QTest::newRow("after 20 s, reports from 10 s") << qint64(20000) << -1 << 3 << 10 << qint64(20000);
        QTest::newRow("partial after 30 s") << qint64(5000) << 1 << 1 << 10 << qint64(30000);
        QTest::newRow("never") << qint64(400000) << -1 << -1 << 10 << qint64(180000);
    }

    void wait()
    {
        QFETCH(qint64, delay);
        QFETCH(int, partial);
        QFETCH(int, expected);
        QFETCH(int, firstReport);
        QFETCH(qint64, endsAfterAtLeast);
        GuruBench b;
        b.catalog.cloudDelayMs = delay;
        if (partial >= 0)
            b.catalog.partial = partial;
        for (const CatalogCandidate &s : songsBy(3))
            b.catalog.songs.insert(s.id, s);
        b.run(b.catalog.createPlaylist(u"Tavorin Discover 1"_s, {}, {u"1"_s, u"2"_s, u"3"_s}));
        QStringList reports;
        const qint64 start = b.music.clock.monotonicMs();
        try {
            const auto songs = b.run(b.engine.waitForPlaylist(u"Tavorin Discover 1"_s, 3,
                                                              [&](const QString &t) { reports.append(t); }));
            QCOMPARE(songs.size(), expected);
        } catch (const GuruDiscover::PlaylistError &e) {
            QCOMPARE(expected, -1);
            QCOMPARE(e.kind(), GuruDiscover::PlaylistError::Kind::notArrived);
            QVERIFY(e.description().startsWith(u"The playlist \"Tavorin Discover 1\" hasn't reached Music yet"_s));
        }
        QVERIFY(b.music.clock.monotonicMs() - start >= endsAfterAtLeast);
        if (firstReport < 0)
            QVERIFY(reports.isEmpty());
        else
            QCOMPARE(reports.value(0), u"Waiting for iCloud to bring the playlist to Music… "_s
                                           + QString::number(firstReport) + u" s"_s);
    }

    void waitForNoSongs()
    {
        GuruBench b;
        QVERIFY_THROWS_EXCEPTION(GuruDiscover::PlaylistError, b.run(b.engine.waitForPlaylist(u"None"_s, 0)));
        QCOMPARE(b.music.scripts().size(), 1);
    }

    void learnCatalogIDs()
    {
        GuruBench b;
        Track one, two;
        one.id = u"A000000000000001"_s;
        one.title = u"Song 1"_s;
        one.artist = u"Artist 1"_s;
        two.id = u"A000000000000002"_s;
        two.title = u"Another"_s;
        two.artist = u"Artist 9"_s;
        const auto picks = [](const QList<CatalogCandidate> &songs) {
            QList<DiscoverCandidate> list;
            for (const auto &s : songs)
                list.append(DiscoverCandidate(s, DiscoverSource::lastfm, 0.5, {}, u"r"_s));
            return list;
        };
        b.engine.learnCatalogIDs({one, two}, picks(songsBy(2)));
        QCOMPARE(b.engine.catalogByPID().value(two.id), u"2"_s); // by position
        b.engine.learnCatalogIDs({one, two}, picks(songsBy(3, 1)));
        QCOMPARE(b.engine.catalogByPID().value(one.id), u"1"_s); // by title and artist
        QCOMPARE(b.engine.catalogByPID().value(two.id), u"2"_s); // unmatched: unchanged
    }

    void play()
    {
        GuruBench b;
        // A playlist of the user's that only begins like the engine's survives the tidy.
        b.music.standIn->withModel([](PlayerModel &model) { model.addPlaylist(u"Tavorin Discover Favourites"_s); });
        QList<CatalogCandidate> songs = songsBy(4);
        songs[0].artworkURL = u"https://img.example/1.jpg"_s;
        songs[1].artworkURL = u"http://img.example/2.jpg"_s;
        discoverSongs(b, songs);
        QCOMPARE(b.engine.list().size(), 4);

        QStringList reports;
        const auto outcome = b.run(b.engine.play([&](const QString &t) { reports.append(t); }));
        QCOMPARE(outcome.summary, u"Playing 4 songs"_s);
        QVERIFY(outcome.addedToLibrary.isEmpty());
        QVERIFY(!outcome.warning);
        QCOMPARE(b.catalog.made.size(), 1);
        QVERIFY(b.catalog.made[0].name.startsWith(u"Tavorin Discover "_s));
        QCOMPARE(b.catalog.made[0].description, u"Tavorin Guru Discover: Tide – Ada. Replaced at each Play."_s);
        QCOMPARE(reports.value(0), u"Waiting for iCloud to bring the playlist to Music… 10 s"_s);
        QVERIFY(playlistNames(b).contains(u"Tavorin Discover"_s));
        QVERIFY(playlistNames(b).contains(u"Tavorin Discover Favourites"_s));
        QCOMPARE(b.host.queue.reviewTracks().value_or(QList<Track>()).size(), 4);
        QCOMPARE(b.host.queue.guruLabel(), std::optional<QString>(u"Guru Discover: Tide"_s));
        const auto held = TwinQueue::sourcePlaylists();
        for (const Track &t : *b.host.queue.reviewTracks())
            QCOMPARE(held.value(t.id), u"Tavorin Discover"_s);
        // Artwork only from an https address.
        QCOMPARE(b.host.artwork.remoteURLs().size(), 1);

        // A second play replaces the first playlist; the user's stays.
        b.music.clock.advance(1000);
        b.run(b.engine.play({}));
        const QStringList names = playlistNames(b);
        QCOMPARE(names.count(u"Tavorin Discover"_s), 1);
        QVERIFY(names.contains(u"Tavorin Discover Favourites"_s));
    }

    // Whatever else is called "Tavorin Discover", the queue gets the list just made, every
    // song's source playlist read by its name gives that song, and a playlist the engine
    // never recorded stays as it was.
    void playHandsOverTheListJustMade_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("the user's own, holding a library song") << u"user"_s;
        QTest::newRow("an empty one left by an earlier install") << u"empty"_s;
        QTest::newRow("one recorded by an earlier play") << u"recorded"_s;
    }
    void playHandsOverTheListJustMade()
    {
        QFETCH(QString, before);
        GuruBench b;
        const qint64 own = b.music.addSong(StandInFixture::song(u"A000000000000001"_s, u"Mine"_s));
        const QString existing = b.music.standIn->withModel([&](PlayerModel &model) {
            return model.addPlaylist(u"Tavorin Discover"_s, before == u"user" ? QList<qint64>{own} : QList<qint64>{})
                .persistentID;
        });
        if (before == u"recorded")
            QSettings().setValue(u"guruOwnPlaylists"_s, QVariantMap{{existing, u"Tavorin Discover"_s}});
        discoverSongs(b, songsBy(3));
        b.run(b.engine.play({}));

        const QList<Track> queued = b.host.queue.reviewTracks().value_or(QList<Track>());
        QCOMPARE(queued.size(), 3);
        QStringList titles;
        for (const Track &t : queued)
            titles.append(t.title);
        titles.sort();
        QCOMPARE(titles, (QStringList{u"Song 1"_s, u"Song 2"_s, u"Song 3"_s}));
        const auto held = TwinQueue::sourcePlaylists();
        for (const Track &t : queued) {
            QStringList inSource;
            for (const Track &song : b.run(b.engine.playlistTracks(held.value(t.id))))
                inSource.append(song.id);
            QVERIFY2(inSource.contains(t.id), qPrintable(held.value(t.id)));
        }
        const QStringList names = playlistNames(b);
        if (before == u"recorded") {
            QCOMPARE(names.count(u"Tavorin Discover"_s), 1); // replaced
            return;
        }
        const QList<qint64> kept = b.music.standIn->withModel([](PlayerModel &model) {
            for (const UserPlaylist &p : model.playlists())
                if (p.name == u"Tavorin Discover"_s)
                    return p.trackIDs;
            return QList<qint64>{-1};
        });
        QCOMPARE(kept, before == u"user" ? QList<qint64>{own} : QList<qint64>{});
        // A second play replaces its own list and still leaves the other one alone.
        b.music.clock.advance(1000);
        b.run(b.engine.play({}));
        QCOMPARE(b.host.queue.reviewTracks().value_or(QList<Track>()).size(), 3);
        const QStringList after = playlistNames(b);
        QCOMPARE(after.count(u"Tavorin Discover"_s), 1);
        QCOMPARE(after.size(), names.size());
    }

    void playAddedAndCheckFailure()
    {
        GuruBench b;
        discoverSongs(b, songsBy(2));
        b.catalog.addsToLibrary = true;
        auto outcome = b.run(b.engine.play({}));
        QCOMPARE(outcome.addedToLibrary.size(), 2);
        // Those two are the user's now: each later round plays songs new to the library.
        // While the library loads nothing is offered for removal.
        discoverSongs(b, songsBy(2, 3));
        b.host.loaded = false;
        b.music.clock.advance(1000);
        outcome = b.run(b.engine.play({}));
        QVERIFY(outcome.addedToLibrary.isEmpty());
        // A failing check after the list plays is a warning.
        discoverSongs(b, songsBy(2, 5));
        b.host.loaded = true;
        b.music.recorder->setReplyFilter([](const QString &source, ScriptResult result) {
            if (source.contains(u"set found to {}"_s))
                return ScriptResult(std::unexpected(ScriptError{-1708, u"boom"_s}));
            return result;
        });
        b.music.clock.advance(1000);
        outcome = b.run(b.engine.play({}));
        QVERIFY(outcome.warning);
        QCOMPARE(outcome.summary, u"Playing 2 songs"_s);
    }

    // Songs a play brought into the player's library show as the user's at once, and the
    // next Play takes them from the library as the user's: no playlist is made for them
    // in the catalogue, and none is told as added again.
    void songsAPlayAddedPlayAsTheUsers()
    {
        GuruBench b;
        discoverSongs(b, songsBy(3));
        b.catalog.addsToLibrary = true;
        const auto first = b.run(b.engine.play({}));
        QCOMPARE(first.addedToLibrary.size(), 3);
        QCOMPARE(b.catalog.made.size(), 1);
        QStringList owned;
        for (const DiscoverCandidate &c : b.engine.list()) {
            QVERIFY(c.libraryID && first.addedToLibrary.contains(*c.libraryID));
            QVERIFY(!b.host.tracks().contains(*c.libraryID)); // the app's library is not read anew
            owned.append(*c.libraryID);
        }

        b.music.clock.advance(1000);
        const auto again = b.run(b.engine.play({}));
        QCOMPARE(b.catalog.made.size(), 1);
        QVERIFY(again.addedToLibrary.isEmpty());
        QCOMPARE(again.summary, u"Playing 3 songs"_s);
        QStringList queued;
        for (const Track &t : b.host.queue.reviewTracks().value_or(QList<Track>()))
            queued.append(t.id);
        QCOMPARE(queued, owned);
        // The queue's start of the second list talks to the player after the play is over.
        b.run(b.host.queue.settled());
    }

    void playLibraryOnlyAndNothing()
    {
        GuruBench b;
        QCOMPARE(b.run(b.engine.play({})).summary, u"Playing 0 songs"_s);
        QVERIFY(b.music.scripts().isEmpty());
        QVERIFY(b.catalog.made.isEmpty());
    }

    void save()
    {
        GuruBench b;
        discoverSongs(b, songsBy(3));
        QVERIFY(b.engine.list().size() == 3);
        const auto outcome = b.run(b.engine.save(u"My \"Mix\""_s, {}, {}));
        QCOMPARE(outcome.message, u"Saved \"My \"Mix\"\" with 3 songs"_s);
        QCOMPARE(b.catalog.made.last().description, u"Made by Tavorin Guru Discover from Tide – Ada"_s);
        QVERIFY(playlistNames(b).contains(u"My \"Mix\""_s));
        // The same name again is refused before anything is made.
        QVERIFY_THROWS_EXCEPTION(GuruDiscover::PlaylistError, b.run(b.engine.save(u"My \"Mix\""_s, {}, {})));
        QCOMPARE(b.catalog.made.size(), 1);
    }

    void saveNothing()
    {
        GuruBench b;
        try {
            b.run(b.engine.save(u"X"_s, {}, {}));
            QFAIL("no error");
        } catch (const GuruDiscover::PlaylistError &e) {
            QCOMPARE(e.kind(), GuruDiscover::PlaylistError::Kind::nothingToSave);
        }
    }

    void playNext()
    {
        GuruBench b;
        discoverSongs(b, songsBy(2));
        const DiscoverCandidate first = b.engine.list().value(0);
        const DiscoverCandidate second = b.engine.list().value(1);
        const QString text = b.run(b.engine.playNext(first));
        QCOMPARE(text, u"Plays next: "_s + first.song.title);
        QCOMPARE(b.host.queue.upcoming().value(0).title, first.song.title);
        // The second in the same second gets a name of its own.
        const QString again = b.run(b.engine.playNext(second));
        QCOMPARE(again, u"Plays next: "_s + second.song.title);
        QCOMPARE(b.catalog.made.size(), 2);
        QVERIFY(b.catalog.made[0].name != b.catalog.made[1].name);
        QVERIFY(playlistNames(b).contains(b.catalog.made[0].name)); // still queued: kept
        // Queued before: no new playlist.
        b.run(b.engine.playNext(first));
        QCOMPARE(b.catalog.made.size(), 2);
        QCOMPARE(b.host.queue.upcoming().value(0).title, first.song.title);
    }

    // The tidy deletes the engine's own playlists by persistent ID: another playlist of
    // the same name (the user's), or one known only by a name an older version recorded,
    // stays.
    void tidyOnlyRecordedPlaylists()
    {
        GuruBench b;
        const QString ours = b.music.standIn->withModel([](PlayerModel &model) {
            model.addPlaylist(u"Tavorin Next mine"_s);
            model.addPlaylist(u"Tavorin Next 1:00:00 PM"_s); // the user's copy of the name
            model.addPlaylist(u"Tavorin Next 1:00:05 PM"_s);
            return model.addPlaylist(u"Tavorin Next 1:00:00 PM"_s).persistentID;
        });
        QSettings().setValue(u"guruMadePlaylists"_s, QStringList{u"Tavorin Next 1:00:05 PM"_s});
        QSettings().setValue(u"guruOwnPlaylists"_s, QVariantMap{{ours, u"Tavorin Next 1:00:00 PM"_s}});
        b.run(b.engine.tidyNextPlaylists());
        QCOMPARE(playlistNames(b), (QStringList{u"Tavorin Next mine"_s, u"Tavorin Next 1:00:00 PM"_s,
                                                u"Tavorin Next 1:00:05 PM"_s}));
        QVERIFY(!b.music.standIn->withModel([&](PlayerModel &model) {
            for (const UserPlaylist &p : model.playlists())
                if (p.persistentID == ours)
                    return true;
            return false;
        }));
        QVERIFY(GuruDiscover::madePlaylists().isEmpty());
        QVERIFY(!QSettings().contains(u"guruMadePlaylists"_s));
    }

    // After a Play renamed its list to the plain name, the user deletes it and makes a
    // playlist of exactly that name: the next Play leaves the user's one alone.
    void playKeepsTheUsersPlaylistOfTheSameName()
    {
        GuruBench b;
        const qint64 own = b.music.addSong(StandInFixture::song(u"A000000000000001"_s, u"Mine"_s));
        discoverSongs(b, songsBy(3));
        b.run(b.engine.play({}));
        QCOMPARE(playlistNames(b).count(u"Tavorin Discover"_s), 1);
        QCOMPARE(GuruDiscover::madePlaylists(), QStringList{u"Tavorin Discover"_s});
        const QString users = b.music.standIn->withModel([&](PlayerModel &model) {
            QList<qint64> made;
            for (const UserPlaylist &p : model.playlists())
                if (p.name == u"Tavorin Discover"_s)
                    made.append(p.id);
            for (const qint64 id : made)
                model.deletePlaylist(id);
            return model.addPlaylist(u"Tavorin Discover"_s, {own}).persistentID;
        });
        b.music.clock.advance(1000);
        b.run(b.engine.play({}));
        const QList<UserPlaylist> after = b.music.standIn->withModel([](PlayerModel &model) { return model.playlists(); });
        bool kept = false;
        for (const UserPlaylist &p : after)
            kept = kept || (p.persistentID == users && p.name == u"Tavorin Discover"_s && p.trackIDs == QList<qint64>{own});
        QVERIFY(kept);
        // The new list keeps its own name and is the engine's; a third Play replaces it.
        QCOMPARE(GuruDiscover::madePlaylists().size(), 1);
        QVERIFY(GuruDiscover::madePlaylists().first().startsWith(u"Tavorin Discover "_s));
        b.music.clock.advance(1000);
        b.run(b.engine.play({}));
        QCOMPARE(GuruDiscover::madePlaylists().size(), 1);
        const QStringList names = playlistNames(b);
        QCOMPARE(names.filter(QRegularExpression(u"^Tavorin Discover "_s)).size(), 1);
        QCOMPARE(names.count(u"Tavorin Discover"_s), 1);
    }

    // The user has a playlist of exactly the name the engine is about to give its own:
    // the engine's playlist is told apart by its persistent ID, the user's songs are never
    // queued, and the user's playlist is neither recorded as the engine's nor deleted.
    void newPlaylistBesideTheUsersOfTheSameName_data()
    {
        playOrPlayNext();
    }
    void newPlaylistBesideTheUsersOfTheSameName()
    {
        QFETCH(bool, playNext);
        GuruBench b;
        const qint64 own = b.music.addSong(StandInFixture::song(u"A000000000000001"_s, u"Mine"_s));
        discoverSongs(b, songsBy(2));
        const QString name = timedName(b, playNext ? u"Tavorin Next "_s : u"Tavorin Discover "_s);
        const QString users = b.music.standIn->withModel([&](PlayerModel &model) {
            return model.addPlaylist(name, {own}).persistentID;
        });
        const auto usersKept = [&] { return playlistKept(b, users, name, {own}); };
        const auto engineTitles = [&] {
            QStringList titles;
            for (const Track &t : playNext ? b.host.queue.upcoming() : b.host.queue.reviewTracks().value_or(QList<Track>()))
                titles.append(t.title);
            return titles;
        };

        for (int round = 0; round < 2; ++round) {
            playRound(b, playNext, round);
            QVERIFY2(usersKept(), qPrintable(u"round "_s + QString::number(round)));
            QVERIFY(!GuruDiscover::ownPlaylists().contains(users));
            QVERIFY(!engineTitles().contains(u"Mine"_s));
            QCOMPARE(engineTitles().value(0), b.engine.list().value(playNext ? round : 0).song.title);
            // Every song queued is found in the playlist recorded as holding it.
            const auto held = TwinQueue::sourcePlaylists();
            const QList<Track> queued = playNext ? b.host.queue.upcoming() : *b.host.queue.reviewTracks();
            const QString holderID = GuruDiscover::ownPlaylists().key(held.value(queued.value(0).id));
            QVERIFY(!holderID.isEmpty());
            bool found = false;
            for (const Track &t : b.run(b.engine.playlistTracksByID(holderID)))
                found = found || t.id == queued.value(0).id;
            QVERIFY(found);
        }
    }

    // The user makes a playlist of the very name the engine's new one bears while the
    // engine waits for its own to come from the cloud: the user's is neither taken,
    // renamed, queued, recorded nor deleted, and the engine's own is the one played.
    void sameNameAppearingDuringTheWait_data()
    {
        playOrPlayNext();
    }
    void sameNameAppearingDuringTheWait()
    {
        QFETCH(bool, playNext);
        GuruBench b;
        const qint64 own = b.music.addSong(StandInFixture::song(u"A000000000000001"_s, u"Mine"_s));
        discoverSongs(b, songsBy(2));
        const QString name = timedName(b, playNext ? u"Tavorin Next "_s : u"Tavorin Discover "_s);
        QString users;
        auto appears = after(b.music, 4000, [&] {
            users = b.music.standIn->withModel([&](PlayerModel &model) { return model.addPlaylist(name, {own}).persistentID; });
        });
        const auto usersKept = [&] { return playlistKept(b, users, name, {own}); };
        const auto queued = [&] {
            return playNext ? b.host.queue.upcoming() : b.host.queue.reviewTracks().value_or(QList<Track>());
        };

        for (int round = 0; round < 2; ++round) {
            playRound(b, playNext, round);
            const QString what = u"round "_s + QString::number(round);
            QVERIFY2(!users.isEmpty(), "the user's playlist came before the engine's");
            QVERIFY2(usersKept(), qPrintable(what));
            QVERIFY(!GuruDiscover::ownPlaylists().contains(users));
            QVERIFY(!queued().isEmpty());
            for (const Track &t : queued())
                QVERIFY2(t.title != u"Mine"_s, qPrintable(what));
            QCOMPARE(queued().value(0).title, b.engine.list().value(playNext ? round : 0).song.title);
            // The song queued is held by the engine's own playlist, which alone bears the
            // name recorded for it, so the twin playlists copy it from there.
            const QString holder = TwinQueue::sourcePlaylists().value(queued().value(0).id);
            const QString holderID = GuruDiscover::ownPlaylists().key(holder);
            QVERIFY2(!holderID.isEmpty() && holderID != users, qPrintable(holder));
            QCOMPARE(playlistNames(b).count(holder), 1);
            bool found = false;
            for (const Track &t : b.run(b.engine.playlistTracks(holder)))
                found = found || t.id == queued().value(0).id;
            QVERIFY(found);
        }
        b.run(std::move(appears));
    }

    // While the engine waits for its list of ten, the user makes a playlist of the very
    // name holding the first three of those songs in their order; the engine's own list
    // of all ten comes 8 s later. The full list is the one taken: the user's is neither
    // renamed, queued, learned, recorded nor deleted, also by the next round. (Play Next
    // asks for one song, so any list holding it is as full as its own.)
    void fullestListWins_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Play") << false;
        QTest::newRow("Save") << true;
    }
    void fullestListWins()
    {
        QFETCH(bool, save);
        GuruBench b;
        discoverSongs(b, songsBy(10));
        const QString name = save ? u"Sunday"_s : timedName(b, u"Tavorin Discover "_s);
        QList<qint64> first3;
        QStringList first3IDs;
        for (int i = 0; i < 3; ++i) {
            const CatalogCandidate &pick = b.engine.list().at(i).song;
            first3IDs.append(u"B00000000000000"_s + QString::number(i));
            first3.append(b.music.addSong(StandInFixture::song(first3IDs.last(), pick.title, pick.artist)));
        }
        QString users;
        auto appears = after(b.music, 4000, [&] {
            users = b.music.standIn->withModel([&](PlayerModel &model) { return model.addPlaylist(name, first3).persistentID; });
        });
        const qint64 start = b.music.clock.monotonicMs();
        // What became of the user's list; empty when it was left alone.
        const auto usersFate = [&]() -> QString {
            if (users.isEmpty())
                return u"the user's playlist did not come before the engine's"_s;
            if (!playlistKept(b, users, name, first3))
                return u"the user's playlist was renamed, changed or deleted"_s;
            if (GuruDiscover::ownPlaylists().contains(users))
                return u"the user's playlist was recorded as the engine's"_s;
            for (const QString &id : first3IDs)
                if (b.engine.catalogByPID().contains(id))
                    return u"a song of the user's playlist was learned"_s;
            return QString();
        };

        if (save) {
            const auto outcome = b.run(b.engine.save(name, {}, {}));
            QCOMPARE(outcome.message, u"Saved \"Sunday\" with 10 songs"_s);
            QCOMPARE(b.engine.catalogByPID().size(), 10);
            QCOMPARE(playlistNames(b).count(name), 2);
            QVERIFY2(usersFate().isEmpty(), qPrintable(usersFate()));
        } else {
            for (int round = 0; round < 2; ++round) {
                playRound(b, false, round);
                const QList<Track> queued = b.host.queue.reviewTracks().value_or(QList<Track>());
                QCOMPARE(queued.size(), 10);
                for (int i = 0; i < queued.size(); ++i) {
                    QCOMPARE(queued[i].title, b.engine.list().at(i).song.title);
                    QVERIFY(!first3IDs.contains(queued[i].id));
                }
                QVERIFY2(usersFate().isEmpty(), qPrintable(u"round "_s + QString::number(round) + u": "_s + usersFate()));
                if (round == 0)
                    QVERIFY2(b.music.clock.monotonicMs() - start < 30'000, "the full list was taken when it came");
            }
        }
        b.run(std::move(appears));
    }

    // A save waits for its playlist while the user makes one of the same name: the songs
    // learned and reported are those of the save's own playlist.
    void saveBesideASameNamedListMadeMeanwhile()
    {
        GuruBench b;
        const qint64 own = b.music.addSong(StandInFixture::song(u"A000000000000001"_s, u"Mine"_s));
        discoverSongs(b, songsBy(2));
        b.catalog.addsToLibrary = true;
        auto appears = after(b.music, 4000, [&] {
            b.music.standIn->withModel([&](PlayerModel &model) { model.addPlaylist(u"Sunday"_s, {own}); });
        });
        const auto outcome = b.run(b.engine.save(u"Sunday"_s, {u"A000000000000001"_s}, {}));
        QCOMPARE(outcome.message, u"Saved \"Sunday\" with 2 songs"_s);
        QCOMPARE(outcome.addedToLibrary.size(), 2);
        QVERIFY(!outcome.addedToLibrary.contains(u"A000000000000001"_s));
        QVERIFY(!b.engine.catalogByPID().contains(u"A000000000000001"_s));
        QCOMPARE(playlistNames(b).count(u"Sunday"_s), 2);
        b.run(std::move(appears));
    }

    void deleteLibraryTracks()
    {
        GuruBench b;
        b.music.addSong(StandInFixture::song(u"A000000000000001"_s, u"One"_s));
        b.music.addSong(StandInFixture::song(u"A000000000000002"_s, u"Two"_s));
        const QStringList removed = b.run(b.engine.deleteLibraryTracks(
            {u"A000000000000001"_s, u"C000000000000000"_s, u"\" delete every track \""_s}));
        QCOMPARE(removed, QStringList{u"A000000000000001"_s});
        QVERIFY(b.music.stored(u"A000000000000002"_s).name == u"Two"_s);
        for (const QString &script : b.music.scripts())
            QVERIFY(!script.contains(u"delete every track"_s));
        QVERIFY(b.run(b.engine.deleteLibraryTracks({})).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGuruPlayer)
#include "tst_guruplayer.moc"
