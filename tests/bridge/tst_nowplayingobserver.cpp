// The now-playing observer against the in-process stand-in: its notifications, and the
// one-shot read by the real script.
#include "awaittask.h"
#include "nowplayingobserver.h"
#include "standinfixture.h"

#include <QTest>

namespace {

const QString songID = QStringLiteral("00000000000000A1");

// The ID is optional because no ID and an empty ID are different results: info() gives the first
// for unusable digits, current() the second for a missing value.
NowPlayingInfo nowPlaying(std::optional<QString> id, const QString &title, const QString &artist,
                          const QString &album, const QString &state)
{
    return NowPlayingInfo{std::move(id), title, artist, album, state};
}

// The player states that current() sets up, one for each of its data rows.
enum class Player { stopped, playing, paused, playingWithoutAlbum };

} // namespace

// QtTest calls init() and cleanup() around every test function and data row, so each starts with a
// new fixture holding the same two songs and no reply filter left from before.
class TestNowPlayingObserver : public QObject
{
    Q_OBJECT
    std::unique_ptr<StandInFixture> f;
    // The model's numeric ID of the song Blue, as playPlaylist needs it; songID is the persistent
    // ID of the same song.
    qint64 song = 0;

    template<class F>
    auto player(F &&body) { return f->standIn->withModel(std::forward<F>(body)); }

private slots:
    void init()
    {
        f = std::make_unique<StandInFixture>();
        MusicTrack track = StandInFixture::song(songID, QStringLiteral("Blue"), QStringLiteral("Ann"));
        track.album = QStringLiteral("Sky");
        song = f->addSong(track);
        MusicTrack single = StandInFixture::song(QStringLiteral("00000000000000B2"), QStringLiteral("Single"));
        single.album.clear();
        // Has to be added straight after Blue, because current() addresses this song as song + 1.
        f->addSong(single);
    }
    void cleanup() { f.reset(); }

    void notificationToInfo_data()
    {
        QTest::addColumn<PlayerNotification>("notification");
        QTest::addColumn<NowPlayingInfo>("expected");
        QTest::newRow("playing")
            << PlayerNotification{songID, QStringLiteral("Blue"), QStringLiteral("Ann"), QStringLiteral("Sky"), QStringLiteral("Playing")}
            << nowPlaying(songID, QStringLiteral("Blue"), QStringLiteral("Ann"), QStringLiteral("Sky"), QStringLiteral("Playing"));
        // Only the ID is normalised. The title keeps its outer spaces and lower case.
        QTest::newRow("lower-case digits are given in upper case, texts as sent")
            << PlayerNotification{QStringLiteral("00000000000000ff"), QStringLiteral(" blue "), QString(), QString(), QStringLiteral("Paused")}
            << nowPlaying(QStringLiteral("00000000000000FF"), QStringLiteral(" blue "), QString(), QString(), QStringLiteral("Paused"));
        QTest::newRow("stopped without a song: no ID")
            << PlayerNotification{QString(), QString(), QString(), QString(), QStringLiteral("Stopped")}
            << nowPlaying(std::nullopt, QString(), QString(), QString(), QStringLiteral("Stopped"));
        // A notification with no fields set gives the same value as a default NowPlayingInfo, so
        // empty input needs no special handling by the caller.
        QTest::newRow("nothing at all") << PlayerNotification{} << NowPlayingInfo{};
        // An unusable ID costs only the ID: the title and state of the same notification are still
        // passed on.
        QTest::newRow("15 digits: no ID, the rest is read")
            << PlayerNotification{QStringLiteral("00000000000000F"), QStringLiteral("Blue"), QString(), QString(), QStringLiteral("Playing")}
            << nowPlaying(std::nullopt, QStringLiteral("Blue"), QString(), QString(), QStringLiteral("Playing"));
        QTest::newRow("a G among 16 characters: no ID")
            << PlayerNotification{QStringLiteral("00000000000000G1"), QString(), QString(), QString(), QStringLiteral("Playing")}
            << nowPlaying(std::nullopt, QString(), QString(), QString(), QStringLiteral("Playing"));
        QTest::newRow("script text as an ID: no ID")
            << PlayerNotification{QStringLiteral("0\" & (delete every track) & \""), QString(), QString(), QString(), QStringLiteral("Playing")}
            << nowPlaying(std::nullopt, QString(), QString(), QString(), QStringLiteral("Playing"));
    }
    void notificationToInfo()
    {
        QFETCH(PlayerNotification, notification);
        QFETCH(NowPlayingInfo, expected);
        QCOMPARE(NowPlayingObserver::info(notification), expected);
    }

    // What the player does reaches the callback in order, repeats included.
    void everyNotificationReachesTheCallback()
    {
        NowPlayingObserver observer;
        QList<NowPlayingInfo> heard;
        observer.start(f->standIn.get(), [&](const NowPlayingInfo &info) { heard.append(info); });
        // Starting the song and pausing it cause one notification each, so two of the four
        // expected entries come from the player itself.
        player([&](PlayerModel &m) { m.playPlaylist(m.libraryPlaylistID(), song); });
        player([](PlayerModel &m) { m.pause(); });
        const PlayerNotification again{songID, QStringLiteral("Blue"), QStringLiteral("Ann"), QStringLiteral("Sky"),
                                       QStringLiteral("Paused")};
        // Equal to the one that pausing has just sent. Sending it twice more shows that the
        // observer doesn't filter out repeats.
        emit f->standIn->playerInfo(again);
        emit f->standIn->playerInfo(again);
        const NowPlayingInfo playing = nowPlaying(songID, QStringLiteral("Blue"), QStringLiteral("Ann"),
                                                  QStringLiteral("Sky"), QStringLiteral("Playing"));
        NowPlayingInfo paused = playing;
        paused.state = QStringLiteral("Paused");
        QCOMPARE(heard, (QList<NowPlayingInfo>{playing, paused, paused, paused}));
    }

    void startReplacesTheSource()
    {
        NowPlayingObserver observer;
        VirtualClock otherClock;
        MusicStandIn other(&otherClock);
        int first = 0;
        int second = 0;
        observer.start(f->standIn.get(), [&](const NowPlayingInfo &) { ++first; });
        observer.start(&other, [&](const NowPlayingInfo &) { ++second; });
        emit f->standIn->playerInfo(PlayerNotification{});
        emit other.playerInfo(PlayerNotification{});
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }

    void current_data()
    {
        QTest::addColumn<Player>("state");
        QTest::addColumn<std::optional<NowPlayingInfo>>("expected");
        QTest::newRow("stopped: nothing, without an error") << Player::stopped << std::optional<NowPlayingInfo>();
        QTest::newRow("playing") << Player::playing
                                 << std::optional(nowPlaying(songID, QStringLiteral("Blue"), QStringLiteral("Ann"),
                                                             QStringLiteral("Sky"), QStringLiteral("Playing")));
        QTest::newRow("paused: the state capitalised") << Player::paused
                                 << std::optional(nowPlaying(songID, QStringLiteral("Blue"), QStringLiteral("Ann"),
                                                             QStringLiteral("Sky"), QStringLiteral("Paused")));
        QTest::newRow("a song without an album")
            << Player::playingWithoutAlbum
            << std::optional(nowPlaying(QStringLiteral("00000000000000B2"), QStringLiteral("Single"),
                                        QStringLiteral("Artist"), QString(), QStringLiteral("Playing")));
    }
    void current()
    {
        QFETCH(Player, state);
        QFETCH(std::optional<NowPlayingInfo>, expected);
        player([&](PlayerModel &m) {
            // A stopped player matches neither branch and is left untouched. Paused takes the
            // second one, because a song has to be playing before pause() can act on it.
            if (state == Player::playingWithoutAlbum)
                m.playPlaylist(m.libraryPlaylistID(), song + 1);
            else if (state != Player::stopped)
                m.playPlaylist(m.libraryPlaylistID(), song);
            if (state == Player::paused)
                m.pause();
        });
        QCOMPARE(awaitTask(NowPlayingObserver::current()), expected);
    }

    void currentOfOtherReplies_data()
    {
        using D = AppleEventDescriptor;
        QTest::addColumn<AppleEventDescriptor>("reply");
        QTest::addColumn<std::optional<NowPlayingInfo>>("expected");
        // A complete reply in its fixed order: persistent ID, title, artist, album, state. The
        // rows below shorten, extend or alter it.
        const QList<D> five{D::text(songID), D::text(QStringLiteral("Blue")), D::text(QStringLiteral("Ann")),
                            D::text(QStringLiteral("Sky")), D::text(QStringLiteral("playing"))};
        // A reply with any item missing or added can't be matched to the five fields, so it reads
        // as nothing playing and not as an error.
        QTest::newRow("4 items: nothing") << D::list(five.mid(0, 4)) << std::optional<NowPlayingInfo>();
        QTest::newRow("6 items: nothing") << D::list(five + QList<D>{D::text(QString())})
                                          << std::optional<NowPlayingInfo>();
        // The first letter of each word is raised and the others are lowered, so fast FORWARDING
        // becomes Fast Forwarding.
        QTest::newRow("each word of the state capitalised")
            << D::list(five.mid(0, 4) + QList<D>{D::text(QStringLiteral("fast FORWARDING"))})
            << std::optional(nowPlaying(songID, QStringLiteral("Blue"), QStringLiteral("Ann"), QStringLiteral("Sky"),
                                        QStringLiteral("Fast Forwarding")));
        // The ID expected here is an empty text inside the optional, not an empty optional as in
        // notificationToInfo.
        QTest::newRow("missing values read as empty texts")
            << D::list({D::missingValue(), D::missingValue(), D::missingValue(), D::missingValue(), D::text(QStringLiteral("paused"))})
            << std::optional(nowPlaying(QString(), QString(), QString(), QString(), QStringLiteral("Paused")));
    }
    void currentOfOtherReplies()
    {
        QFETCH(AppleEventDescriptor, reply);
        QFETCH(std::optional<NowPlayingInfo>, expected);
        f->recorder->setReplyFilter([reply](const QString &, ScriptResult) { return ScriptResult(reply); });
        QCOMPARE(awaitTask(NowPlayingObserver::current()), expected);
    }

    void currentPassesRunnerErrorsOn()
    {
        f->standIn->setAutomationAllowed(false);
        try {
            awaitTask(NowPlayingObserver::current());
            // Reached only if no error came. Refused access must not look like a stopped player,
            // which current() reports as an empty result.
            QFAIL("the read should have failed");
        } catch (const AppleScriptError &error) {
            QCOMPARE(error.kind(), AppleScriptError::Kind::notAuthorised);
        }
    }
};

// Needs no GUI, only a QCoreApplication. The moc include below serves the Q_OBJECT class defined
// in this source file.
QTEST_GUILESS_MAIN(TestNowPlayingObserver)
#include "tst_nowplayingobserver.moc"
