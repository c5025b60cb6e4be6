#include "awaittask.h"
#include "musicwriter.h"
#include "standinfixture.h"
#include "transport.h"

#include <QTest>

using Transport::Position;

namespace {

// Each ID has 16 hexadecimal digits, the form the calls accept; the failure rows below depart from
// it on purpose.
const QString withArtID = QStringLiteral("00000000000000A1");
const QString plainID = QStringLiteral("00000000000000B2");
const QString numberedID = QStringLiteral("00000000000000C3");
// The length is passed explicitly because the data holds a zero byte: built from the bare literal,
// the array would end there and the comparison would no longer cover the bytes after it.
const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n\x00\xff", 10);
const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0 jpeg", 9);

// A database ID of 0 stands for "none": the calls then address the song by its persistent ID.
Track libraryTrack(const QString &id, qint64 databaseID = 0)
{
    Track track;
    track.id = id;
    track.databaseID = databaseID;
    return track;
}

enum class Player { stopped, pausedAt42, playingFor5sFrom42 };

} // namespace

class TestTransport : public QObject
{
    Q_OBJECT
    std::unique_ptr<StandInFixture> f;
    // The database ID that `addSong()` returned for the song with artwork, renewed by each
    // `init()`; tests pass it to `playPlaylist()` to choose the starting song.
    qint64 withArt = 0;

    // The plain `auto` return type drops references, so a result comes back as a copy. A pointer
    // into the model would still be a pointer, so callers copy out the fields they need inside the
    // body.
    template<class F>
    auto player(F &&body) { return f->standIn->withModel(std::forward<F>(body)); }
    int scriptCount() const { return int(f->scripts().size()); }
    // The next script's reply is this one, whatever the player answered.
    void answerWith(const AppleEventDescriptor &reply)
    {
        // The descriptor is captured by value, because the filter runs after this method has
        // returned.
        f->recorder->setReplyFilter([reply](const QString &, ScriptResult) { return ScriptResult(reply); });
    }

private slots:
    // The order in which the songs are added is the library order that `playPauseNextPrevious()`
    // steps through: A1, B2, C3.
    void init()
    {
        f = std::make_unique<StandInFixture>();
        MusicTrack art = StandInFixture::song(withArtID, QStringLiteral("With Art"));
        art.artworks = {png};
        withArt = f->addSong(art);
        f->addSong(StandInFixture::song(plainID, QStringLiteral("Plain")));
        MusicTrack numbered = StandInFixture::song(numberedID, QStringLiteral("Numbered"));
        // The number is fixed here, and the check below makes sure the player kept it, because the
        // "track id 812" rows address the song by it.
        numbered.databaseID = 812;
        numbered.artworks = {jpeg};
        QCOMPARE(f->addSong(numbered), 812);
    }
    void cleanup() { f.reset(); }

    void position_data()
    {
        QTest::addColumn<Player>("state");
        QTest::addColumn<Position>("expected");
        QTest::newRow("stopped") << Player::stopped << Position{0, 0, false};
        QTest::newRow("paused: the song's position, not playing")
            << Player::pausedAt42 << Position{42, 200, false};
        // 42 s plus the 5000 ms the test advances the clock gives 47. The paused row gets the same
        // advance and must still read 42.
        QTest::newRow("playing: the position moves with the clock")
            << Player::playingFor5sFrom42 << Position{47, 200, true};
    }
    void position()
    {
        QFETCH(Player, state);
        QFETCH(Position, expected);
        // The stopped row leaves the player untouched, so no song is current and all fields are
        // expected to be zero or false.
        if (state != Player::stopped) {
            player([&](PlayerModel &m) {
                m.playPlaylist(m.libraryPlaylistID(), withArt);
                m.setPlayerPosition(42);
                if (state == Player::pausedAt42)
                    m.pause();
            });
            f->clock.advance(5000);
        }
        QCOMPARE(awaitTask(Transport::position()), expected);
    }

    void positionOfAMalformedReply_data()
    {
        QTest::addColumn<AppleEventDescriptor>("reply");
        using D = AppleEventDescriptor;
        // The wrong-length lists carry 3 and 200, so a reader that took the first items without
        // checking the count would show up as a position other than 0.
        QTest::newRow("two items") << D::list({D::real(3), D::real(200)});
        QTest::newRow("four items") << D::list({D::real(3), D::real(200), D::boolean(true), D::real(1)});
        QTest::newRow("not a list") << D::text(QStringLiteral("playing"));
        // This list has the right length, so it passes the count check and tests the conversion of
        // each item instead.
        QTest::newRow("missing values read as 0 and false")
            << D::list({D::missingValue(), D::missingValue(), D::missingValue()});
    }
    void positionOfAMalformedReply()
    {
        QFETCH(AppleEventDescriptor, reply);
        answerWith(reply);
        QCOMPARE(awaitTask(Transport::position()), (Position{0, 0, false}));
    }

    void seek_data()
    {
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<double>("position");
        QTest::newRow("negative seeks to the start") << -3.0 << QStringLiteral("0.00") << 0.0;
        QTest::newRow("two decimals") << 61.5 << QStringLiteral("61.50") << 61.5;
        QTest::newRow("rounded to two decimals") << 12.3456 << QStringLiteral("12.35") << 12.35;
        // Neither value can be written as a number in the script. Infinity goes to the start as
        // well, not to the end of the song.
        QTest::newRow("not a number seeks to the start") << qQNaN() << QStringLiteral("0.00") << 0.0;
        QTest::newRow("infinity seeks to the start") << qInf() << QStringLiteral("0.00") << 0.0;
    }
    void seek()
    {
        QFETCH(double, to);
        QFETCH(QString, sent);
        QFETCH(double, position);
        // The song is paused so that its position cannot move with the clock between the seek and
        // the reading.
        player([&](PlayerModel &m) {
            m.playPlaylist(m.libraryPlaylistID(), withArt);
            m.pause();
        });
        awaitTask(Transport::seek(to));
        // The whole script text is compared, so the decimal point and the two digits are fixed:
        // 12.3456 must arrive as 12.35.
        QCOMPARE(f->scripts().last(),
                 QStringLiteral("tell application \"Music\" to set player position to ") + sent);
        QCOMPARE(player([](PlayerModel &m) { return m.playerPosition(); }), position);
    }

    void playPauseNextPrevious()
    {
        player([&](PlayerModel &m) { m.playPlaylist(m.libraryPlaylistID(), withArt); });
        // Copies the ID out while the model is at hand, and gives an empty string when no song is
        // current.
        const auto current = [&] {
            return player([](PlayerModel &m) {
                const MusicTrack *t = m.currentTrack();
                return std::pair(m.playerState(), t ? t->persistentID : QString());
            });
        };
        awaitTask(Transport::playPause());
        QCOMPARE(current(), std::pair(PlayerState::Paused, withArtID));
        awaitTask(Transport::playPause());
        QCOMPARE(current(), std::pair(PlayerState::Playing, withArtID));
        // Two steps forward lead from A1 over B2 to C3, and one step back must land on B2, still
        // playing.
        awaitTask(Transport::nextTrack());
        awaitTask(Transport::nextTrack());
        QCOMPARE(current(), std::pair(PlayerState::Playing, numberedID));
        awaitTask(Transport::previousTrack());
        QCOMPARE(current(), std::pair(PlayerState::Playing, plainID));
    }

    void artwork_data()
    {
        QTest::addColumn<Track>("track");
        QTest::addColumn<bool>("byTrack"); // artwork(Track) rather than artwork(persistentID)
        QTest::addColumn<std::optional<QByteArray>>("expected");
        QTest::addColumn<QString>("addressedBy"); // empty: no script at all
        const QString byID = QStringLiteral("whose persistent ID is \"");
        QTest::newRow("by persistent ID") << libraryTrack(withArtID) << false << std::optional(png) << byID;
        QTest::newRow("lower-case digits are accepted")
            << libraryTrack(withArtID.toLower()) << false << std::optional(png) << byID;
        QTest::newRow("a song without artwork") << libraryTrack(plainID) << false
                                                << std::optional<QByteArray>() << byID;
        QTest::newRow("an ID no song has") << libraryTrack(QStringLiteral("FFFFFFFFFFFFFFFF")) << false
                                           << std::optional<QByteArray>() << byID;
        // Rows with an empty `addressedBy` expect the ID to be rejected before anything is sent,
        // not an empty answer from the player.
        QTest::newRow("three characters: no script") << libraryTrack(QStringLiteral("ABC")) << false
                                                     << std::optional<QByteArray>() << QString();
        QTest::newRow("a G among 16 characters: no script")
            << libraryTrack(QStringLiteral("00000000000000G1")) << false << std::optional<QByteArray>() << QString();
        QTest::newRow("script text as an ID: no script")
            << libraryTrack(QStringLiteral("0\") & (delete every track of library playlist 1) & (\""))
            << false << std::optional<QByteArray>() << QString();
        QTest::newRow("database ID 0: by persistent ID") << libraryTrack(withArtID, 0) << true
                                                         << std::optional(png) << byID;
        // The track carries a well-formed persistent ID too; the expected text shows that a
        // nonzero database ID takes precedence.
        QTest::newRow("database ID 812: by track id") << libraryTrack(numberedID, 812) << true << std::optional(jpeg)
                                                      << QStringLiteral("track id 812 of library playlist 1 of source 1");
        QTest::newRow("database ID 0 and a bad ID: no script")
            << libraryTrack(QStringLiteral("12345")) << true << std::optional<QByteArray>() << QString();
    }
    void artwork()
    {
        QFETCH(Track, track);
        QFETCH(bool, byTrack);
        QFETCH(std::optional<QByteArray>, expected);
        QFETCH(QString, addressedBy);
        const auto art = byTrack ? awaitTask(Transport::artwork(track)) : awaitTask(Transport::artwork(track.id));
        QCOMPARE(art, expected);
        QCOMPARE(scriptCount(), addressedBy.isEmpty() ? 0 : 1);
        // Taking the first script is possible because the count above has just been checked to be
        // 1.
        if (!addressedBy.isEmpty())
            QVERIFY(f->scripts().constFirst().contains(addressedBy));
    }

    void reveal_data()
    {
        QTest::addColumn<Track>("track");
        QTest::addColumn<QString>("revealed"); // persistent ID of the song the player selected
        QTest::newRow("database ID 0: by persistent ID") << libraryTrack(plainID, 0) << plainID;
        // The persistent ID is empty here, so the call must not check its form when it has a
        // database ID to go by.
        QTest::newRow("database ID 812: by track id") << libraryTrack(QString(), 812) << numberedID;
    }
    void reveal()
    {
        QFETCH(Track, track);
        QFETCH(QString, revealed);
        awaitTask(Transport::reveal(track));
        const auto [selected, activations] = player([](PlayerModel &m) {
            // If nothing was revealed there may be no track; the empty string then fails the
            // comparison below instead of a null pointer being read.
            const MusicTrack *t = m.track(m.revealedTrackID());
            return std::pair(t ? t->persistentID : QString(), m.activations());
        });
        QCOMPARE(selected, revealed);
        QCOMPARE(activations, 1);
    }

    void revealFailures_data()
    {
        QTest::addColumn<Track>("track");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("scripts");
        // The ID is 15 digits long, one short of the required form.
        QTest::newRow("an ID of the wrong form fails before any script")
            << libraryTrack(QStringLiteral("00000000000000A")) << QStringLiteral("Not a Music persistent ID: 00000000000000A") << 0;
        const QString injected = QStringLiteral("0\") & (delete every track of library playlist 1) & (\"");
        QTest::newRow("script text as an ID fails before any script")
            << libraryTrack(injected) << QStringLiteral("Not a Music persistent ID: ") + injected << 0;
        // The form is right, so one script goes out and the error comes from the player. Only the
        // beginning of the description is compared, which leaves the rest of the player's message
        // free.
        QTest::newRow("a song the player cannot find fails with its error")
            << libraryTrack(QStringLiteral("FFFFFFFFFFFFFFFF")) << QStringLiteral("Music returned error -1728: ") << 1;
    }
    void revealFailures()
    {
        QFETCH(Track, track);
        QFETCH(QString, description);
        QFETCH(int, scripts);
        try {
            awaitTask(Transport::reveal(track));
            QFAIL("the reveal should have failed");
        } catch (const Error &error) {
            QVERIFY2(error.description().startsWith(description), qPrintable(error.description()));
        }
        QCOMPARE(scriptCount(), scripts);
        // All three songs of `init()` must still be there, which shows that the delete command in
        // the injected row never ran.
        QCOMPARE(player([](PlayerModel &m) { return m.libraryTrackCount(); }), 3);
    }

    void runnerErrorsPassThrough()
    {
        // With automation refused, the runner's own error type must reach the caller with its kind
        // intact, not wrapped in another error.
        f->standIn->setAutomationAllowed(false);
        try {
            awaitTask(Transport::playPause());
            QFAIL("the command should have failed");
        } catch (const AppleScriptError &error) {
            QCOMPARE(error.kind(), AppleScriptError::Kind::notAuthorised);
        }
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
