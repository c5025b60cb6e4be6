// The twin playlists against the in-process stand-in, which runs the real script texts
// on a virtual clock: a switch's fade is watched step by step as the clock moves.
#include "awaittask.h"
#include "fadesetting.h"
#include "standinfixture.h"
#include "twinqueue.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using TwinQueue::State;
using TwinQueue::SwitchResult;

namespace {

const QString songA = QStringLiteral("00000000000000A1");
const QString songB = QStringLiteral("00000000000000B2");
const QString songC = QStringLiteral("00000000000000C3");
const QString goneSong = QStringLiteral("00000000000000D4");
const QString misplacedSong = QStringLiteral("00000000000000D5"); // mapped to a playlist that does not exist
const QString streamedSong = QStringLiteral("00000000000000E5");   // in "Tavorin Discover" only
const QString quotedSong = QStringLiteral("00000000000000F6");     // in a playlist with quotes in its name
const QString discoverList = QStringLiteral("Tavorin Discover");
const QString quotedList = QStringLiteral("Mix \"A\" \\ B");
// The first quote would end the playlist name in a script that did not escape it, and the lines
// after it would then run and delete the library's songs. The tests count the library's songs
// afterwards to show that this did not happen.
const QString injectedName = QStringLiteral(
    "X\" of source 1 whose persistent ID is \"0\") to q\ndelete every track of library playlist 1 of source 1\n-- ");
// The same idea as an ID. `initTestCase()` also gives it a map entry, so an ID must be checked for
// its form even when the map knows it.
const QString injectedID = QStringLiteral("0\") to q\ndelete every track of library playlist 1 of source 1\n-- ");

// A database ID of 0 means that the song is addressed by its persistent ID.
Track song(const QString &id, qint64 databaseID = 0)
{
    Track track;
    track.id = id;
    track.databaseID = databaseID;
    return track;
}

using Steps = QList<QPair<int, int>>; // (volume, ms) at every delay of a script
using Twin = std::optional<int>; // which playlist the player plays: a twin's slot, or
// Negative, so that neither value can be taken for a twin's slot, 0 or 1. An empty `Twin` is a
// third case: nothing plays at all.
constexpr int library = -1;       // the library,
constexpr int foreignList = -2;   // or another user playlist

} // namespace

class TestTwinQueue : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settingsDir;
    std::unique_ptr<StandInFixture> f;
    // Database IDs as `addSong()` returned them. The rows of `fill_data()` cannot read these
    // members, since data functions run before `init()`, so they write 1, 4 and 5 for the first,
    // fourth and fifth song added; changing the order in `init()` breaks them.
    qint64 idA = 0, idB = 0, idC = 0, idGone = 0;
    // A, B, C, Gone and Misplaced. The streamed and the quoted song are added with `inLibrary` off
    // and do not count.
    static constexpr int librarySongs = 5;

    template<class F>
    auto player(F &&body) { return f->standIn->withModel(std::forward<F>(body)); }

    // Reads the twin through the call under test, with a script, whereas `volume()` asks the model
    // directly and records none.
    QStringList twin(int slot) { return awaitTask(TwinQueue::persistentIDs(slot)); }
    int volume() { return player([](PlayerModel &m) { return m.soundVolume(); }); }
    void answerWith(const AppleEventDescriptor &reply)
    {
        // Captured by value, because the filter runs after this method has returned. It replaces
        // the reply to any script, so tests that need genuine replies to some scripts install
        // their own filter.
        f->recorder->setReplyFilter([reply](const QString &, ScriptResult) { return ScriptResult(reply); });
    }
    // Both twins exist and hold songs: slot 0 A and B, slot 1 C.
    void fillBothTwins()
    {
        // The twins must exist before they are filled: without them `fill()` fails with -1728, as
        // `fillFailsWithoutTheTwin()` checks.
        awaitTask(TwinQueue::ensurePlaylists());
        awaitTask(TwinQueue::fill(0, {song(songA), song(songB)}));
        awaitTask(TwinQueue::fill(1, {song(songC)}));
    }
    // Starts the chosen list directly in the model. The list must exist, since the result of
    // `playlistByName()` is dereferenced unchecked, so a twin can be played only after
    // `ensurePlaylists()`.
    void playFrom(int where)
    {
        player([&](PlayerModel &m) {
            if (where == library)
                m.playPlaylist(m.libraryPlaylistID());
            else if (where == foreignList)
                m.playPlaylist(m.playlistByName(QStringLiteral("Road Trip"))->id);
            else
                m.playPlaylist(m.playlistByName(TwinQueue::names().at(where))->id);
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_settingsDir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
        QCoreApplication::setApplicationName(QStringLiteral("Tavorin"));
        // Sends the remembered volume to a temporary folder instead of the user's own settings. It
        // has to come before the first settings object is made, as `setPath()` does not affect
        // existing ones.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        // The map is process-wide; the songs of these tests come from these playlists.
        TwinQueue::setSourcePlaylist(streamedSong, discoverList);
        TwinQueue::setSourcePlaylist(quotedSong, quotedList);
        // This name belongs to no playlist, so the song can be found in the library but not where
        // the map says it is.
        TwinQueue::setSourcePlaylist(misplacedSong, injectedName);
        TwinQueue::setSourcePlaylist(injectedID, discoverList);
    }

    void init()
    {
        // The remembered volume lives in the settings, not in the fixture, so a new fixture alone
        // would leave the value of the previous row in place.
        FadeSetting::remember(std::nullopt);
        f = std::make_unique<StandInFixture>();
        idA = f->addSong(StandInFixture::song(songA, QStringLiteral("A")));
        idB = f->addSong(StandInFixture::song(songB, QStringLiteral("B")));
        idC = f->addSong(StandInFixture::song(songC, QStringLiteral("C")));
        idGone = f->addSong(StandInFixture::song(goneSong, QStringLiteral("Gone")));
        f->addSong(StandInFixture::song(misplacedSong, QStringLiteral("Misplaced")));
        MusicTrack streamed = StandInFixture::song(streamedSong, QStringLiteral("Streamed"));
        // Outside the library the song can be reached only through its playlist, which is what
        // makes the map necessary.
        streamed.inLibrary = false;
        MusicTrack quoted = StandInFixture::song(quotedSong, QStringLiteral("Quoted"));
        quoted.inLibrary = false;
        PlayerModel &m = f->standIn->model();
        m.addPlaylist(discoverList, {m.addTrack(streamed).databaseID});
        m.addPlaylist(quotedList, {m.addTrack(quoted).databaseID});
        // B comes first here, while the library starts with A, so the song that plays tells the
        // two sources apart in `state()`.
        m.addPlaylist(QStringLiteral("Road Trip"), {idB, idA});
        m.setSoundVolume(70);
    }
    void cleanup() { f.reset(); }

    void namesAndSlots()
    {
        QCOMPARE(TwinQueue::names(), (QStringList{QStringLiteral("Tavorin 1"), QStringLiteral("Tavorin 2")}));
    }

    void ensurePlaylistsMakesOnlyWhatIsMissing()
    {
        // Only the second twin exists beforehand, with one song. The first call must add just the
        // first twin, and the second call must add nothing.
        player([&](PlayerModel &m) { m.addPlaylist(QStringLiteral("Tavorin 2"), {idC}); });
        awaitTask(TwinQueue::ensurePlaylists());
        awaitTask(TwinQueue::ensurePlaylists());
        const auto twins = player([](PlayerModel &m) {
            QStringList found;
            for (const UserPlaylist &p : m.playlists()) {
                // The Discover playlist shares the prefix with the twins and has to be left out by
                // name.
                if (p.name.startsWith(u"Tavorin ") && p.name != discoverList)
                    found.append(p.name + u':' + QString::number(p.trackIDs.size()));
            }
            return found;
        });
        // The existing twin comes first and still holds its song; the new one follows, empty.
        QCOMPARE(twins, (QStringList{QStringLiteral("Tavorin 2:1"), QStringLiteral("Tavorin 1:0")}));
    }

    void fill_data()
    {
        QTest::addColumn<QList<Track>>("tracks");
        QTest::addColumn<QStringList>("expected");
        // Only A carries a database ID, its real one, so one fill has to mix both ways of
        // addressing and still keep the order.
        QTest::newRow("by database ID, by persistent ID, in list order")
            << QList<Track>{song(songB), song(songA, 1), song(songC)} << QStringList{songB, songA, songC};
        QTest::newRow("a deleted song is skipped, the others arrive in order")
            << QList<Track>{song(songA), song(goneSong, 4), song(songB)} << QStringList{songA, songB};
        // No song has the database ID 999, so the fill succeeds only if the map entry is preferred
        // to it.
        QTest::newRow("a song of the map comes from its playlist, even with a database ID")
            << QList<Track>{song(streamedSong, 999), song(songA)} << QStringList{streamedSong, songA};
        QTest::newRow("a playlist name with quotes and a backslash is quoted")
            << QList<Track>{song(quotedSong)} << QStringList{quotedSong};
        // The song is in the library under database ID 5, yet it is skipped: once a map entry
        // exists, there is no falling back to the library.
        QTest::newRow("a map entry naming a playlist that does not exist skips the song")
            << QList<Track>{song(songB), song(misplacedSong, 5)} << QStringList{songB};
        // The three bad IDs are script text, 16 characters with a G among them, and an empty
        // string. They are dropped singly, and the good song after them still arrives.
        QTest::newRow("IDs that are not 16 hexadecimal digits are never sent")
            << QList<Track>{song(injectedID), song(QStringLiteral("00000000000000G1")), song(QString()), song(songA)}
            << QStringList{songA};
        QTest::newRow("an empty list empties the twin") << QList<Track>{} << QStringList{};
    }
    void fill()
    {
        QFETCH(QList<Track>, tracks);
        QFETCH(QStringList, expected);
        // The song disappears before the fill although the list still names it with its old
        // database ID, 4. The row with the deleted song depends on this.
        QVERIFY(player([&](PlayerModel &m) { return m.deleteTrack(idGone); }));
        awaitTask(TwinQueue::ensurePlaylists());
        // The same song twice shows that duplicates are kept, and the check at the end that
        // filling slot 0 does not touch slot 1.
        awaitTask(TwinQueue::fill(1, {song(songC), song(songC)})); // the other twin keeps its songs
        // Puts C into the twin first, so a fill that appended instead of replacing would leave C
        // at the front.
        awaitTask(TwinQueue::fill(0, {song(songC)}));
        awaitTask(TwinQueue::fill(0, tracks));
        QCOMPARE(twin(0), expected);
        QCOMPARE(twin(1), (QStringList{songC, songC}));
        // Four songs, because one was deleted above. Fewer would mean that emptying a twin, or
        // script text in an ID or a name, had deleted songs from the library itself.
        QCOMPARE(player([](PlayerModel &m) { return m.libraryTrackCount(); }), librarySongs - 1);
    }

    void fillFailsWithoutTheTwin()
    {
        try {
            awaitTask(TwinQueue::fill(1, {song(songA)}));
            QFAIL("the fill should have failed");
        } catch (const AppleScriptError &error) {
            QCOMPARE(error.kind(), AppleScriptError::Kind::failed);
            QCOMPARE(error.code(), -1728);
        }
    }

    void state_data()
    {
        QTest::addColumn<Twin>("playing");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("withoutTwin0");
        QTest::addColumn<State>("expected");
        const double at = 42;
        // Shuffle is on in each expected state because the test switches it on; the position and
        // length stay 0 when nothing plays.
        QTest::newRow("stopped: only shuffle is read")
            << Twin() << false << false << State{std::nullopt, std::nullopt, 0, 0, false, true};
        QTest::newRow("the library: no slot, but the song")
            << Twin(library) << false << false << State{std::nullopt, songA, at, 200, true, true};
        QTest::newRow("another playlist: no slot")
            << Twin(foreignList) << false << false << State{std::nullopt, songB, at, 200, true, true};
        QTest::newRow("twin 1 playing") << Twin(1) << false << false << State{1, songC, at, 200, true, true};
        QTest::newRow("twin 0 paused") << Twin(0) << true << false << State{0, songA, at, 200, false, true};
        // Twin 1 really is playing, but the search for the slot ends at the missing twin 0, so the
        // slot stays empty while the song and its position are still reported.
        QTest::newRow("without twin 0 the comparison stops: no slot")
            << Twin(1) << false << true << State{std::nullopt, songC, at, 200, true, true};
    }
    void state()
    {
        QFETCH(Twin, playing);
        QFETCH(bool, paused);
        QFETCH(bool, withoutTwin0);
        QFETCH(State, expected);
        fillBothTwins();
        player([&](PlayerModel &m) { m.setShuffleEnabled(true); });
        if (playing) {
            // With shuffle on, the first song would not be predictable, and the rows expect a
            // fixed one. It is switched on again once playback has begun.
            player([&](PlayerModel &m) { m.setShuffleEnabled(false); }); // play from the first song
            playFrom(*playing);
            player([&](PlayerModel &m) {
                m.setShuffleEnabled(true);
                m.setPlayerPosition(42);
                if (paused)
                    m.pause();
                // Deleted only after playback has begun, so twin 1 goes on playing while its
                // counterpart is missing.
                if (withoutTwin0)
                    m.deletePlaylist(m.playlistByName(TwinQueue::names().at(0))->id);
            });
        }
        QCOMPARE(awaitTask(TwinQueue::state()), expected);
    }

    void stateOfAMalformedReply_data()
    {
        using D = AppleEventDescriptor;
        QTest::addColumn<AppleEventDescriptor>("reply");
        // Six well-formed items make a complete reply. The rows take one away or add one, so the
        // count alone is wrong.
        const QList<D> six{D::integer(1), D::text(songA), D::real(1), D::real(2), D::text(QStringLiteral("playing")),
                           D::boolean(false)};
        QTest::newRow("5 items") << D::list(six.mid(0, 5));
        QTest::newRow("7 items") << D::list(six + QList<D>{D::boolean(true)});
        QTest::newRow("not a list") << D::text(QStringLiteral("playing"));
    }
    void stateOfAMalformedReply()
    {
        QFETCH(AppleEventDescriptor, reply);
        answerWith(reply);
        try {
            awaitTask(TwinQueue::state());
            QFAIL("the state read should have failed");
        } catch (const AppleScriptError &error) {
            // A malformed state is reported as an error, unlike a malformed switch reply, which
            // `switchTo()` turns into a result of -1.
            QCOMPARE(error, AppleScriptError::unexpectedResult(QStringLiteral("twin queue state")));
            QCOMPARE(error.description(), QStringLiteral("Unexpected reply from Music: twin queue state"));
        }
    }

    void playStartsTheTwinWithShuffleOff()
    {
        fillBothTwins();
        // Shuffle is switched on first, so that finding it off afterwards proves `play()` did it.
        player([](PlayerModel &m) { m.setShuffleEnabled(true); });
        awaitTask(TwinQueue::play(1));
        const State state = awaitTask(TwinQueue::state());
        QCOMPARE(state.slot, std::optional(1));
        QCOMPARE(state.currentID, std::optional(songC));
        QVERIFY(state.isPlaying);
        QVERIFY(!state.shuffleOn);
        QCOMPARE(volume(), 70);
    }

    // The volume at every delay of the switch script, with the delay's length.
    void switchFadesAndClimbsBack_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<std::optional<int>>("rememberedBefore");
        QTest::addColumn<double>("fade");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<SwitchResult>("result");
        QTest::addColumn<QVariant>("rememberedAfter");
        // The player rounds a volume to the nearest whole number, halves to even.
        const auto fadeFrom = [](int user, int stepMs) {
            // In the default rounding mode `nearbyint` takes halves to the even number, which
            // matters for a start of 5: the first step, 4.5, becomes 4, and 2.5 becomes 2.
            // `std::round` would give 5 and 3.
            const auto rounded = [](double v) { return int(std::nearbyint(v)); };
            Steps steps;
            for (int k = 1; stepMs > 0 && k <= 10; ++k) // a delay of 0 lets no time pass
                steps.append({rounded(user * (10 - k) / 10.0), stepMs});
            steps += Steps{{0, 150}, {0, 400}};
            for (int k = 1; k <= 5; ++k)
                steps.append({rounded(user * k / 5.0), 150});
            steps.append({user, 300});
            return steps;
        };
        // A start below 5 is not taken as the user's volume. The remembered 70 replaces it, so the
        // first step, 63, is louder than the 3 the player was at. The result keeps both numbers, 3
        // and 70.
        QTest::newRow("near silence with 70 remembered: from 63 down, back up to 70")
            << 3 << std::optional(70) << 2.0 << fadeFrom(70, 200) << SwitchResult{3, 70, true, false}
            << QVariant(70);
        // With nothing to go by, 80 is the target, but it is not stored: the setting stays empty.
        QTest::newRow("near silence with nothing remembered: back up to 80")
            << 3 << std::optional<int>() << 2.0 << fadeFrom(80, 200) << SwitchResult{3, 80, true, false}
            << QVariant();
        // 5 is the lowest volume that counts as the user's own, so it wins over the remembered 70
        // and replaces it.
        QTest::newRow("a switch from 5 remembers 5") << 5 << std::optional(70) << 1.0 << fadeFrom(5, 100)
                                                     << SwitchResult{5, 5, true, false} << QVariant(5);
        QTest::newRow("a switch from 4 remembers nothing")
            << 4 << std::optional<int>() << 1.0 << fadeFrom(80, 100) << SwitchResult{4, 80, true, false} << QVariant();
        QTest::newRow("a fade of 0 drops to 0 before the pause")
            << 60 << std::optional<int>() << 0.0 << fadeFrom(60, 0) << SwitchResult{60, 60, true, false}
            << QVariant(60);
        // Expects the same steps as a fade of 0, so the value must not reach the script as it is.
        QTest::newRow("a fade that is not a number fades at once")
            << 60 << std::optional<int>() << qQNaN() << fadeFrom(60, 0) << SwitchResult{60, 60, true, false}
            << QVariant(60);
    }
    void switchFadesAndClimbsBack()
    {
        QFETCH(int, start);
        QFETCH(std::optional<int>, rememberedBefore);
        QFETCH(double, fade);
        QFETCH(Steps, steps);
        QFETCH(SwitchResult, result);
        QFETCH(QVariant, rememberedAfter);
        FadeSetting::remember(rememberedBefore);
        fillBothTwins();
        playFrom(0);
        player([&](PlayerModel &m) { m.setSoundVolume(start); });

        // Each delay of the script moves the virtual clock on the runner's thread, while
        // the player is unlocked: note the volume it holds then.
        QMutex mutex;
        Steps seen;
        // Read after the setup, so the first recorded step holds only the script's own delay.
        qint64 last = f->clock.monotonicMs();
        // Connected without a receiver object, the lambda runs directly on the thread that moves
        // the clock, hence the mutex around the shared list.
        const auto watch = connect(&f->clock, &Clock::advanced, [&](qint64 now) {
            // Read before the mutex is taken, so that the call into the player does not run under
            // it.
            const int v = player([](PlayerModel &m) { return m.soundVolume(); });
            QMutexLocker lock(&mutex);
            seen.append({v, int(now - last)});
            last = now;
        });
        const SwitchResult got = awaitTask(TwinQueue::switchTo(1, fade));
        // The lambda refers to local variables, and the state read below must not add steps to the
        // list.
        disconnect(watch);

        QCOMPARE(got, result);
        QCOMPARE(seen, steps);
        QCOMPARE(FadeSetting::remembered(), rememberedAfter);
        const State state = awaitTask(TwinQueue::state());
        QCOMPARE(state.slot, std::optional(1));
        QVERIFY(state.isPlaying);
    }

    void switchScriptText_data()
    {
        QTest::addColumn<double>("fade");
        QTest::addColumn<QString>("delay");
        // Each delay is a tenth of the fade, because the volume goes down in ten steps: 2.0 gives
        // 0.2. A negative fade is treated as 0.
        QTest::newRow("2 s") << 2.0 << QStringLiteral("delay 0.2\n");
        QTest::newRow("0.5 s") << 0.5 << QStringLiteral("delay 0.05\n");
        QTest::newRow("0.3 s") << 0.3 << QStringLiteral("delay 0.03\n");
        QTest::newRow("0 s") << 0.0 << QStringLiteral("delay 0.0\n");
        QTest::newRow("negative") << -4.0 << QStringLiteral("delay 0.0\n");
    }
    void switchScriptText()
    {
        QFETCH(double, fade);
        QFETCH(QString, delay);
        FadeSetting::remember(65);
        fillBothTwins();
        f->recorder->clear();
        awaitTask(TwinQueue::switchTo(0, fade));
        const QString script = f->scripts().constLast();
        // The indentation in front and the line break at the end make the match exact: "delay 0.0"
        // would otherwise also be found in "delay 0.05".
        QVERIFY2(script.contains(u"        " + delay), qPrintable(script));
        // The remembered volume is written into the script as its fallback, and the script itself
        // decides, by the volume it reads, whether to use it.
        QVERIFY(script.contains(u"if userVolume < 5 then set userVolume to 65\n"));
        // Once for the switch itself and once for the second start, which the script makes when
        // the first did not take.
        QCOMPARE(script.count(u"play user playlist \"Tavorin 1\" of source 1"), 2);
    }

    void switchWithAMalformedReply()
    {
        FadeSetting::remember(70);
        fillBothTwins();
        playFrom(0);
        // Only the switch script, recognised by a line of its text, gets the false reply; any
        // other passes through unchanged. The switch has already run in the player by then, so
        // just its answer is spoilt, with three items instead of four.
        f->recorder->setReplyFilter([](const QString &source, ScriptResult result) {
            if (!source.contains(u"set volumeBefore to sound volume"))
                return result;
            using D = AppleEventDescriptor;
            return ScriptResult(D::list({D::integer(50), D::integer(50), D::boolean(true)}));
        });
        QCOMPARE(awaitTask(TwinQueue::switchTo(1, 0)), (SwitchResult{-1, -1, false, false}));
        // The malformed reply contains 50, which must not overwrite the remembered 70.
        QCOMPARE(FadeSetting::remembered(), QVariant(70));
    }

    // An empty twin does not start: the script starts it once more and says so.
    void switchToAnEmptyTwinRestartsIt()
    {
        fillBothTwins();
        // Emptied after `fillBothTwins()`, so the playlist exists but has nothing to play. This
        // separates a restart from the missing twin below, which is an error.
        awaitTask(TwinQueue::fill(1, {}));
        playFrom(0);
        player([](PlayerModel &m) { m.setSoundVolume(60); });
        QCOMPARE(awaitTask(TwinQueue::switchTo(1, 1.0)), (SwitchResult{60, 60, false, true}));
        // The switch itself went through, so the volume is remembered although nothing plays.
        QCOMPARE(FadeSetting::remembered(), QVariant(60));
    }

    // The twin is gone: the fade ends early, the volume comes back, and the second
    // start, outside the try, fails the switch. Nothing is remembered.
    void switchToAMissingTwinFails()
    {
        fillBothTwins();
        playFrom(0);
        player([](PlayerModel &m) {
            m.setSoundVolume(60);
            m.deletePlaylist(m.playlistByName(TwinQueue::names().at(1))->id);
        });
        try {
            awaitTask(TwinQueue::switchTo(1, 1.0));
            QFAIL("the switch should have failed");
        } catch (const AppleScriptError &error) {
            QCOMPARE(error.kind(), AppleScriptError::Kind::failed);
            QCOMPARE(error.code(), -1728);
        }
        // The volume is checked after the error, because a script that stopped in the middle of
        // the fade would leave the player silent.
        QCOMPARE(volume(), 60);
        QCOMPARE(FadeSetting::remembered(), QVariant());
    }

    void switchFailsWhenRefused()
    {
        f->standIn->setAutomationAllowed(false);
        try {
            awaitTask(TwinQueue::switchTo(0, 1.0));
            QFAIL("the switch should have failed");
        } catch (const AppleScriptError &error) {
            QCOMPARE(error.kind(), AppleScriptError::Kind::notAuthorised);
        }
        QCOMPARE(FadeSetting::remembered(), QVariant());
    }

    void restoreVolumeIfLow_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<std::optional<int>>("rememberedBefore");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<std::optional<int>>("answer");
        QTest::addColumn<int>("after");
        QTest::newRow("4 with nothing remembered: 80") << 4 << std::optional<int>() << false << std::optional(80) << 80;
        QTest::newRow("0 with 65 remembered: 65") << 0 << std::optional(65) << false << std::optional(65) << 65;
        // The remembered 3 is itself below the limit of 5, so it is passed over for 80, as if
        // nothing were remembered.
        QTest::newRow("2 with 3 remembered: 80") << 2 << std::optional(3) << false << std::optional(80) << 80;
        QTest::newRow("5 is left alone") << 5 << std::optional(65) << false << std::optional<int>() << 5;
        // The refusal comes back as an empty answer, not as an error, and the volume stays at 1.
        QTest::newRow("a refusing player: nothing") << 1 << std::optional<int>() << true << std::optional<int>() << 1;
    }
    void restoreVolumeIfLow()
    {
        QFETCH(int, start);
        QFETCH(std::optional<int>, rememberedBefore);
        QFETCH(bool, refused);
        QFETCH(std::optional<int>, answer);
        QFETCH(int, after);
        FadeSetting::remember(rememberedBefore);
        player([&](PlayerModel &m) { m.setSoundVolume(start); });
        // Set last for clarity only: `player()` and `volume()` reach the model even while scripts
        // are refused.
        f->standIn->setAutomationAllowed(!refused);
        QCOMPARE(awaitTask(TwinQueue::restoreVolumeIfLow()), answer);
        QCOMPARE(volume(), after);
    }

    void existingPlaylists_data()
    {
        using D = AppleEventDescriptor;
        QTest::addColumn<QSet<QString>>("names");
        QTest::addColumn<std::optional<AppleEventDescriptor>>("reply"); // none: the player's own
        QTest::addColumn<QSet<QString>>("expected");
        QTest::addColumn<int>("scripts");
        QTest::newRow("no names: no script") << QSet<QString>{} << std::optional<D>() << QSet<QString>{} << 0;
        // Four names go into one script, and the two without a playlist are left out of the
        // answer. The quoted name must be escaped to be found at all.
        QTest::newRow("the ones that exist, quotes in names included")
            << QSet<QString>{discoverList, quotedList, QStringLiteral("Nowhere"), injectedName}
            << std::optional<D>() << QSet<QString>{discoverList, quotedList} << 1;
        // The answer repeats the caller's spelling, not the player's "Road Trip", so a caller can
        // look its own names up in it.
        QTest::newRow("names compare without case, as the player does")
            << QSet<QString>{QStringLiteral("road trip")} << std::optional<D>()
            << QSet<QString>{QStringLiteral("road trip")} << 1;
        // With fewer answers than names there is no telling which is which, so the whole reply is
        // dropped, even though both answers are true.
        QTest::newRow("two answers for three names: none")
            << QSet<QString>{discoverList, quotedList, QStringLiteral("Road Trip")}
            << std::optional(D::list({D::boolean(true), D::boolean(true)})) << QSet<QString>{} << 1;
        // A set has no dependable order, so the names are sorted before they are sent: false
        // belongs to "a" and true to "b".
        QTest::newRow("answers are matched to the sorted names")
            << QSet<QString>{QStringLiteral("b"), QStringLiteral("a")}
            << std::optional(D::list({D::boolean(false), D::boolean(true)})) << QSet<QString>{QStringLiteral("b")} << 1;
    }
    void existingPlaylists()
    {
        QFETCH(QSet<QString>, names);
        QFETCH(std::optional<AppleEventDescriptor>, reply);
        QFETCH(QSet<QString>, expected);
        QFETCH(int, scripts);
        if (reply)
            answerWith(*reply);
        QCOMPARE(awaitTask(TwinQueue::existingPlaylists(names)), expected);
        QCOMPARE(f->scripts().size(), scripts);
        QCOMPARE(player([](PlayerModel &m) { return m.libraryTrackCount(); }), librarySongs);
    }

    void existingPlaylistsOfARefusingPlayer()
    {
        // A refusal looks the same to the caller as a player that has none of the playlists.
        f->standIn->setAutomationAllowed(false);
        QCOMPARE(awaitTask(TwinQueue::existingPlaylists({discoverList})), QSet<QString>{});
    }

    void sourcePlaylistsKeepsTheLastWrite()
    {
        // The map is shared by the whole process and is not reset between tests, so this uses an
        // ID that no song here has.
        const QString id = QStringLiteral("0000000000000ABC");
        TwinQueue::setSourcePlaylist(id, QStringLiteral("Tavorin Next 09:00"));
        TwinQueue::setSourcePlaylist(id, discoverList);
        QCOMPARE(TwinQueue::sourcePlaylists().value(id), discoverList);
        // Replacing one entry must leave the others alone; this one was made in `initTestCase()`.
        QCOMPARE(TwinQueue::sourcePlaylists().value(quotedSong), quotedList);
    }
};

QTEST_GUILESS_MAIN(TestTwinQueue)
#include "tst_twinqueue.moc"
