// The simulated player: songs ending in virtual time, navigation, shuffle, limits,
// and the library file.

#include "clock.h"
#include "libraryjson.h"
#include "musicstandin.h"
#include "playermodel.h"
#include "standinlibrary.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

// Each test makes its own clock and model, so tests share no state and can run in any order. Time
// moves only when a test advances the clock or a script waits, which lets positions and dates be
// compared exactly.
class TestPlayerModel : public QObject
{
    Q_OBJECT

    static MusicTrack song(const QString &pid, double duration, bool enabled = true, quint32 cloud = 0)
    {
        // The name repeats the persistent ID to make failures readable. No databaseID is set here:
        // callers take it from the track that addTrack() returns.
        MusicTrack t;
        t.persistentID = pid;
        t.name = pid;
        t.duration = duration;
        t.enabled = enabled;
        t.cloudStatus = cloud;
        return t;
    }

    // A playlist of songs with the given durations; returns its id.
    static qint64 playlistOf(PlayerModel &model, const QList<double> &durations)
    {
        QList<qint64> ids;
        // Pads the index to 15 digits after a C, which gives the 16 hexadecimal digits of a
        // persistent ID: index 1 becomes C000000000000001. Numbering starts at 0 on each call, so
        // a second call on the same model would repeat the IDs.
        for (qsizetype i = 0; i < durations.size(); ++i)
            ids.append(model.addTrack(song(QStringLiteral("C%1").arg(i, 15, 10, QLatin1Char('0')), durations.at(i))).databaseID);
        return model.addPlaylist(QStringLiteral("List"), ids).id;
    }

    static QString currentID(PlayerModel &model)
    {
        // No current track gives an empty text, so a comparison fails with a message instead of
        // crashing on a null pointer.
        const MusicTrack *t = model.currentTrack();
        return t ? t->persistentID : QString();
    }

private slots:
    void songEndMovesToTheNextTrack()
    {
        VirtualClock clock;
        PlayerModel model(&clock);
        const qint64 list = playlistOf(model, {10.0, 20.0});
        const QDateTime start = clock.now();
        QVERIFY(model.playPlaylist(list));
        // One step runs over the end of the first song. The model has to end that song at 10 s and
        // give the remaining 2 s to the next one; handling the end at the time of arrival would
        // leave the position at 0 and date the play 2 s late.
        clock.advance(12'000);
        QCOMPARE(currentID(model), QStringLiteral("C000000000000001"));
        QCOMPARE(model.playerPosition(), 2.0);
        const MusicTrack *first = model.libraryTrack(QStringLiteral("C000000000000000"));
        QCOMPARE(first->playedCount, 1);
        QCOMPARE(first->playedDate, start.addSecs(10));
        // The index counts from 1, so the second song is 2.
        QCOMPARE(model.currentIndex(), 2);

        // Past the last song the player stops; each song counts as played once.
        clock.advance(30'000);
        QCOMPARE(model.playerState(), PlayerState::Stopped);
        QCOMPARE(model.currentTrack(), nullptr);
        QCOMPARE(model.libraryTrack(QStringLiteral("C000000000000001"))->playedCount, 1);
        // The clock now stands at 42 s, but the second song ran from 10 s to 30 s, and its play is
        // dated by its end.
        QCOMPARE(model.libraryTrack(QStringLiteral("C000000000000001"))->playedDate, start.addSecs(30));

        const QList<PlayerNotification> notes = model.takeNotifications();
        // One notification for each song that started and one for the stop. The change of song at
        // 10 s brings no separate stop, and the last notification has nothing but its state filled
        // in.
        QCOMPARE(notes.size(), 3);
        QCOMPARE(notes.at(0).persistentID, QStringLiteral("C000000000000000"));
        QCOMPARE(notes.at(0).playerState, QStringLiteral("Playing"));
        QCOMPARE(notes.at(1).persistentID, QStringLiteral("C000000000000001"));
        QCOMPARE(notes.at(2), (PlayerNotification{QString(), QString(), QString(), QString(), QStringLiteral("Stopped")}));
        QVERIFY(model.takeLibraryChanged());
    }

    void unplayableSongsAreSkipped()
    {
        VirtualClock clock;
        PlayerModel model(&clock);
        QList<qint64> ids;
        // The second song is disabled and the third has a cloud status that rules it out, so only
        // the first and last can play. Stepping either way has to jump over both.
        ids << model.addTrack(song(QStringLiteral("D000000000000000"), 5)).databaseID
            << model.addTrack(song(QStringLiteral("D000000000000001"), 5, false)).databaseID
            << model.addTrack(song(QStringLiteral("D000000000000002"), 5, true, fourCharCodeOf("kRev"))).databaseID
            << model.addTrack(song(QStringLiteral("D000000000000003"), 5)).databaseID;
        const qint64 list = model.addPlaylist(QStringLiteral("Mixed"), ids).id;
        model.playPlaylist(list);
        model.nextTrack();
        QCOMPARE(currentID(model), QStringLiteral("D000000000000003"));
        // No time has passed since the last song began, so this steps back instead of restarting
        // it, and lands on the first.
        model.previousTrack();
        QCOMPARE(currentID(model), QStringLiteral("D000000000000000"));
        // Nothing playable: nothing starts.
        const qint64 dead = model.addPlaylist(QStringLiteral("Dead"), {ids.at(1), ids.at(2)}).id;
        QVERIFY(!model.playPlaylist(dead));
        // The failed start must leave the earlier playlist current instead of switching to the
        // dead one first.
        QCOMPARE(model.currentPlaylistID(), list);
    }

    void pauseFreezesThePosition()
    {
        VirtualClock clock;
        PlayerModel model(&clock);
        model.playPlaylist(playlistOf(model, {100.0}));
        clock.advance(5'000);
        model.pause();
        // Far longer than the 100 s song: if the end were still timed during the pause, the player
        // would have stopped by now.
        clock.advance(500'000);
        QCOMPARE(model.playerState(), PlayerState::Paused);
        QCOMPARE(model.playerPosition(), 5.0);
        model.playPause();
        clock.advance(1'500);
        // The 5 s from before the pause plus 1.5 s after it; the 500 s in between count for
        // nothing.
        QCOMPARE(model.playerPosition(), 6.5);
        // Moving the position must also move the moment at which the song ends. One second is
        // left, so the 2 s below run past it, and with no second song the player stops.
        model.setPlayerPosition(99.0);
        clock.advance(2'000);
        QCOMPARE(model.playerState(), PlayerState::Stopped);
    }

    void skipsCountOnlyEarlyInTheSong()
    {
        VirtualClock clock;
        PlayerModel model(&clock);
        model.playPlaylist(playlistOf(model, {100.0, 100.0, 100.0}));
        clock.advance(1'000);
        model.nextTrack(); // at 1 s: too early to count
        // The second song counts from its own start, so it is left at 5 s although the clock shows
        // 6 s.
        clock.advance(5'000);
        model.nextTrack(); // at 5 s: a skip
        QCOMPARE(model.libraryTrack(QStringLiteral("C000000000000000"))->skippedCount, 0);
        QCOMPARE(model.libraryTrack(QStringLiteral("C000000000000001"))->skippedCount, 1);
        // No time passes after the skip, so the clock still shows the moment at which it was made.
        QCOMPARE(model.libraryTrack(QStringLiteral("C000000000000001"))->skippedDate, clock.now());
        model.nextTrack(); // past the last song
        QCOMPARE(model.playerState(), PlayerState::Stopped);
    }

    void previousRestartsOrGoesBack()
    {
        VirtualClock clock;
        PlayerModel model(&clock);
        model.playPlaylist(playlistOf(model, {100.0, 100.0}));
        model.nextTrack();
        clock.advance(10'000);
        // At 10 s into the second song this goes back to its start. The next call comes at
        // position 0 and therefore moves to the song before.
        model.backTrack();
        QCOMPARE(currentID(model), QStringLiteral("C000000000000001"));
        QCOMPARE(model.playerPosition(), 0.0);
        model.backTrack();
        QCOMPARE(currentID(model), QStringLiteral("C000000000000000"));
        model.previousTrack(); // at the first song: back to its start
        QCOMPARE(currentID(model), QStringLiteral("C000000000000000"));
    }

    void shufflePlaysEverySongOnce()
    {
        VirtualClock clock;
        PlayerModel model(&clock);
        const qint64 list = playlistOf(model, {10, 10, 10, 10, 10, 10});
        // Set before playing starts, so the first song is already part of the shuffled order.
        model.setShuffleEnabled(true);
        model.playPlaylist(list);
        // The song that starts at once is the first of the six, and five steps bring the others.
        // The set drops repeats, so a size of 6 proves that no song came twice.
        QSet<QString> heard{currentID(model)};
        for (int i = 0; i < 5; ++i) {
            model.nextTrack();
            heard.insert(currentID(model));
        }
        QCOMPARE(heard.size(), 6);
        // The seventh step finds the order used up and stops the player; it does not shuffle anew.
        model.nextTrack();
        QCOMPARE(model.playerState(), PlayerState::Stopped);
    }

    void editsOfThePlayingPlaylist()
    {
        VirtualClock clock;
        PlayerModel model(&clock);
        const qint64 list = playlistOf(model, {10, 10, 10, 10});
        model.playPlaylist(list);
        model.nextTrack(); // second song
        // Removing the playing entry: the song plays on, the one after it follows.
        model.removePlaylistEntries(list, {1});
        QCOMPARE(currentID(model), QStringLiteral("C000000000000001"));
        clock.advance(10'000);
        QCOMPARE(currentID(model), QStringLiteral("C000000000000002"));
        // Deleting the playing track from the library stops the player.
        model.deleteTrack(model.currentTrack()->databaseID);
        QCOMPARE(model.playerState(), PlayerState::Stopped);
        // Of the four entries, one was removed by hand and another went with its deleted track.
        QCOMPARE(model.playlistTrackIDs(list).size(), 2);
    }

    void limits()
    {
        VirtualClock clock;
        PlayerModel model(&clock);
        model.setSoundVolume(150);
        QCOMPARE(model.soundVolume(), 100);
        model.setSoundVolume(-3);
        QCOMPARE(model.soundVolume(), 0);
        const QString longText = QString(300, QLatin1Char('x'));
        // Stored comments stop at 255 UTF-16 units.
        QCOMPARE(PlayerModel::storedComment(longText), QString(255, QLatin1Char('x')));
        // Never half of a surrogate pair.
        const QString emojiAtLimit = QString(254, QLatin1Char('x')) + QStringLiteral("🎵");
        QCOMPARE(PlayerModel::storedComment(emojiAtLimit), QString(254, QLatin1Char('x')));
        QCOMPARE(PlayerModel::storedComment(QStringLiteral("short")), QStringLiteral("short"));
    }

    void libraryFileRoundTrips()
    {
        VirtualClock clock;
        PlayerModel model(&clock);
        StandInLibrary::fill(model);
        model.setSoundVolume(70);
        model.playPlaylist(model.playlistByName(QStringLiteral("Tavorin Discover"))->id);
        model.nextTrack();
        // An uneven number of milliseconds shows whether the position keeps its fraction: it must
        // come back as 12.345 s.
        clock.advance(12'345);
        // Pausing fixes the position before the library is written.
        model.pause();
        const QJsonObject json = LibraryJson::write(model);

        auto loaded = LibraryJson::read(json, &clock);
        // error() may be asked for only when there is no value, so the message checks that first.
        QVERIFY2(loaded.has_value(), qPrintable(loaded ? QString() : loaded.error()));
        // This alone would miss something that the writer leaves out both times, so the checks
        // below look at single values in the loaded model.
        QCOMPARE(LibraryJson::write(*loaded), json);
        QCOMPARE(loaded->playerState(), PlayerState::Paused);
        QCOMPARE(loaded->currentTrack()->persistentID, StandInLibrary::atomic);
        QCOMPARE(loaded->playerPosition(), 12.345);
        QCOMPARE(loaded->libraryTrackCount(), 6);
        QVERIFY(!loaded->track(201)->inLibrary);
        QCOMPARE(loaded->track(104)->artworks, QList<QByteArray>{StandInLibrary::cover});
        QCOMPARE(loaded->track(103)->skippedDate, StandInLibrary::utc(2024, 6, 1));
    }

    void badLibraryFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong format") << QByteArray(R"({"format":"other","version":1})")
                                      << QStringLiteral("library file: \"format\" must be \"tavorin-music-library\"");
        QTest::newRow("wrong version") << QByteArray(R"({"format":"tavorin-music-library","version":2})")
                                       << QStringLiteral("library file: \"version\" must be 1");
        QTest::newRow("bad persistent ID")
            << QByteArray(R"({"format":"tavorin-music-library","version":1,"tracks":[{"persistentID":"XYZ","databaseID":1}]})")
            << QStringLiteral("track 1: \"persistentID\" must be 16 hexadecimal digits");
        // The two IDs differ only in the case of their letters, which does not make them
        // different. The message counts tracks from 1 and blames the later one.
        QTest::newRow("repeated persistent ID")
            << QByteArray(R"({"format":"tavorin-music-library","version":1,"tracks":[)"
                          R"({"persistentID":"0123456789ABCDEF","databaseID":1},{"persistentID":"0123456789abcdef","databaseID":2}]})")
            << QStringLiteral("track 2: \"persistentID\" repeats an earlier track's");
        QTest::newRow("rating out of range")
            << QByteArray(R"({"format":"tavorin-music-library","version":1,"tracks":[{"persistentID":"0123456789ABCDEF","databaseID":1,"rating":101}]})")
            << QStringLiteral("track 1: \"rating\" must be a whole number from 0 to 100");
        QTest::newRow("bad date")
            << QByteArray(R"({"format":"tavorin-music-library","version":1,"tracks":[{"persistentID":"0123456789ABCDEF","databaseID":1,"dateAdded":"yesterday"}]})")
            << QStringLiteral("track 1: \"dateAdded\" must be an ISO 8601 date");
        QTest::newRow("playlist names an unknown track")
            << QByteArray(R"({"format":"tavorin-music-library","version":1,"playlists":[{"name":"x","trackIDs":["0123456789ABCDEF"]}]})")
            << QStringLiteral("playlist 1: \"trackIDs\" names a track that is not in the file");
        // A stopped player needs no track, as minimalFileUsesDefaults() shows, but a playing or
        // paused one does.
        QTest::newRow("playing nothing")
            << QByteArray(R"({"format":"tavorin-music-library","version":1,"player":{"state":"playing"}})")
            << QStringLiteral("player: \"currentTrackID\" is needed while playing or paused");
        QTest::newRow("track that is not an object")
            << QByteArray(R"({"format":"tavorin-music-library","version":1,"tracks":[3]})") << QStringLiteral("track 1 is not an object");
    }

    // A bad file is reported and nothing of it is taken: the model stays as it was.
    void badLibraryFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        VirtualClock clock;
        MusicStandIn standIn(&clock);
        // Filled beforehand so that there is something to lose: a load that cleared the model
        // before finding the fault would show in the count at the end.
        StandInLibrary::fill(standIn.model());
        QString error;
        QVERIFY(!standIn.loadJson(QJsonDocument::fromJson(file).object(), &error));
        QCOMPARE(error, message);
        QCOMPARE(standIn.model().libraryTrackCount(), 6);
    }

    // Whatever a script may set, the library file written afterwards loads again: values
    // it cannot hold are refused when set, and counts stop at the largest it takes.
    void valuesSetLoadAgain_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("refused");
        const QString blueMonday = QStringLiteral("set t to track id 101 of library playlist 1 of source 1\n");
        const QString shortOne = QStringLiteral("set t to track id 106 of library playlist 1 of source 1\n");
        // Wraps the body in a tell block. The first two texts end in a line break, so the command
        // to be tested starts on a line of its own.
        const auto row = [](const char *name, const QString &body, bool refused) {
            QTest::newRow(name) << QStringLiteral("tell application \"Music\"\n") + body + QStringLiteral("\nend tell")
                                << refused;
        };
        row("year 9999", blueMonday + QStringLiteral("set year of t to 9999"), false);
        row("year 10000", blueMonday + QStringLiteral("set year of t to 10000"), true);
        // Fits a 32-bit integer, so the refusal has to come from the limit on years and not from a
        // failed conversion.
        row("year at the largest integer", blueMonday + QStringLiteral("set year of t to 2147483647"), true);
        // 3.0E+11 s is about 9,500 years, which carries a present-day date past the year 9999. The
        // 7.0E+10 s in the next row are about 2,200 years, enough to land before the year 1.
        row("played date 9,500 years on", blueMonday + QStringLiteral("set played date of t to (played date of t) + 3.0E+11"), true);
        row("skipped date before the year 1", blueMonday + QStringLiteral("set skipped date of t to (played date of t) - 7.0E+10"), true);
        row("played date cleared", blueMonday + QStringLiteral("set played date of t to missing value"), false);
        // The end of the song would raise the count to 2147483648, one more than a signed 32-bit
        // integer holds, so it has to stay where it is.
        row("played count at its largest, then the song ends",
            shortOne + QStringLiteral("set played count of t to 2147483647\nplay t\ndelay 3"), false);
        // The delay brings the song to 5 s, where leaving it counts as a skip, as
        // skipsCountOnlyEarlyInTheSong() shows; without it the count would not be put to the test.
        row("skipped count at its largest, then a skip",
            blueMonday + QStringLiteral("set skipped count of t to 2147483647\nplay t\ndelay 5\nnext track"), false);
    }

    void valuesSetLoadAgain()
    {
        QFETCH(QString, script);
        QFETCH(bool, refused);
        VirtualClock clock;
        MusicStandIn standIn(&clock);
        StandInLibrary::fill(standIn.model());
        const ScriptResult result = standIn.runScript(script);
        if (refused) {
            QVERIFY(!result);
            QCOMPARE(result.error().number, -10006);
        } else {
            QVERIFY2(result, result ? "" : qPrintable(result.error().message));
        }
        // Shares the clock, which does not move between saving and loading, so a song still
        // playing is at the same position in both. This also runs after a refusal, which must
        // leave nothing behind that the file cannot hold.
        MusicStandIn restarted(&clock);
        QString error;
        QVERIFY2(restarted.loadJson(standIn.toJson(), &error), qPrintable(error));
        QCOMPARE(restarted.toJson(), standIn.toJson());
    }

    // Times in the file far beyond a song's length are cut down as it is read: the song
    // saved as playing ends at once, and the next one ends in a week at most.
    void outlandishTimesInTheFileAreCut()
    {
        // The %1 is filled in by replacing bytes in a copy, once for each player state, so both
        // cases start from the same tracks and times.
        const QByteArray file = R"({"format":"tavorin-music-library","version":1,
            "tracks":[{"persistentID":"00000000000000A1","databaseID":1,"duration":200},
                      {"persistentID":"00000000000000A2","databaseID":2,"duration":1e300}],
            "playlists":[{"name":"List","trackIDs":["00000000000000A1","00000000000000A2"]}],
            "player":{"state":"%1","currentTrackID":"00000000000000A1","currentPlaylist":"List","position":1e300}})";
        VirtualClock clock;
        auto paused = LibraryJson::read(QJsonDocument::fromJson(QByteArray(file).replace("%1", "paused")).object(), &clock);
        QVERIFY(paused);
        // The position is cut to the length of the song, 200 s. Being paused, the song stays
        // current there instead of ending.
        QCOMPARE(paused->playerPosition(), 200.0);

        auto playing = LibraryJson::read(QJsonDocument::fromJson(QByteArray(file).replace("%1", "playing")).object(), &clock);
        QVERIFY(playing);
        // The same cut puts the playing song exactly at its end, so it finishes during the read:
        // the next song is current at 0, and the first has a play dated now.
        QCOMPARE(currentID(*playing), QStringLiteral("00000000000000A2"));
        QCOMPARE(playing->playerPosition(), 0.0);
        QCOMPARE(playing->track(1)->playedCount, 1);
        QCOMPARE(playing->track(1)->playedDate, clock.now());
        QCOMPARE(playing->track(2)->duration, MusicTrack::maxDuration);
        // With the length cut, the time left fits into whole milliseconds; 1e300 s would be far
        // beyond what a qint64 can hold.
        QCOMPARE(playing->msUntilSongEnd(), qint64(MusicTrack::maxDuration * 1000));
    }

    void minimalFileUsesDefaults()
    {
        VirtualClock clock;
        // Unknown keys, at the top and in a track, are passed over. Apart from its two IDs the
        // track gives only a name, so the values checked below are mostly defaults.
        const QByteArray file = R"({"format":"tavorin-music-library","version":1,"extra":true,
            "tracks":[{"persistentID":"0123456789abcdef","databaseID":7,"name":"Only","unknownKey":1}]})";
        auto loaded = LibraryJson::read(QJsonDocument::fromJson(file).object(), &clock);
        QVERIFY(loaded.has_value());
        const MusicTrack *t = loaded->track(7);
        // The ID is written in lower case in the file and held in capitals, the form in which the
        // other tests look tracks up.
        QCOMPARE(t->persistentID, QStringLiteral("0123456789ABCDEF"));
        QCOMPARE(t->mediaKind, MusicCodes::mediaSong);
        QVERIFY(t->enabled);
        QCOMPARE(loaded->playerState(), PlayerState::Stopped);
    }
};

// Runs the tests with a core application and no window system, so they also work where there is no
// display.
QTEST_GUILESS_MAIN(TestPlayerModel)
#include "tst_playermodel.moc"
