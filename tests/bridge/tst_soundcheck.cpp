// The sound check: the player side against the in-process stand-in running the real
// probe and fix scripts, the computer side against the session's PulseAudio null sink.
#include "awaittask.h"
#include "fadesetting.h"
#include "sessionguard.h"
#include "soundcheck.h"
#include "standinfixture.h"
#include "systemvolume.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The song added first by init(). Playing the library playlist starts with it, which is why the
// report says "Blue Song".
const QString songID = QStringLiteral("00000000000000A1");
const QString pausePlay = QStringLiteral("Pause and play again (clears a stuck crossfade)");
constexpr quint32 airPlaySpeaker = fourCharCodeOf("kAPS");

std::optional<SystemVolume::Level> macLevel() { return awaitTask(SystemVolume::read()); }

// The player situations that setUp() can produce. Each one has its row in probe_data(), apart from
// the differences that other tests add themselves.
enum class Music { playing, paused, stuck, refusing, quiet, muted, noAirPlay, otherSpeakers };

} // namespace

// Compares what the sound check finds, plans and repairs with the state of two sides. The player
// is a fixture that init() builds afresh, but the null sink belongs to the session and keeps its
// volume and mute from one test to the next, so tests set the levels they rely on. setUp()
// prepares the player, SoundCheck::run() takes the readings, and fixPlan() and fix() work from
// those.
class TestSoundCheck : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settingsDir;
    std::unique_ptr<StandInFixture> f;
    QString m_output; // the null sink's name

    // Hands back whatever the body returns. The plain auto return type makes that a value, so a
    // reference into the model does not get out this way.
    template<class F>
    auto player(F &&body) { return f->standIn->withModel(std::forward<F>(body)); }

    // The order matters: the common volume comes first so that the quiet case can override it, and
    // playback starts before it is paused so that there is a current song.
    void setUp(Music music)
    {
        PlayerModel &m = f->standIn->model();
        m.setSoundVolume(70);
        // The refusing case starts no playback; its report says "not responding" whatever the
        // player's state is.
        if (music != Music::refusing)
            m.playPlaylist(m.libraryPlaylistID());
        if (music != Music::playing && music != Music::stuck)
            m.pause();
        switch (music) {
        case Music::stuck:
            // The position reads the same before and after the probe's wait.
            f->recorder->setReplyFilter([](const QString &, ScriptResult result) {
                // Only the probe's reply has eight items. Errors and replies of other lengths pass
                // through unchanged.
                if (!result || result->numberOfItems() != 8)
                    return result;
                QList<AppleEventDescriptor> items;
                // Descriptors are counted from 1, the list being built from 0.
                for (qsizetype i = 1; i <= 8; ++i)
                    items.append(*result->descriptorAtIndex(i));
                // Items three and four are the two position readings. Copying the first over the
                // second makes the song appear to stand still while the state still says playing.
                items[3] = items[2];
                return ScriptResult(AppleEventDescriptor::list(items));
            });
            break;
        case Music::refusing:
            f->standIn->setAutomationAllowed(false);
            break;
        case Music::quiet:
            m.setSoundVolume(4);
            // Gives the plan a volume to return to: 65 in place of the 80 used when nothing is
            // remembered.
            FadeSetting::remember(65);
            break;
        case Music::muted:
            m.setMute(true);
            break;
        case Music::noAirPlay:
            m.airPlayDevices().first().selected = false;
            break;
        // Deselects the first device, this computer, and adds two selected speakers. Their order
        // here is the order in the report, "Kitchen, Den".
        case Music::otherSpeakers:
            m.airPlayDevices().first().selected = false;
            m.airPlayDevices().append(AirPlayDevice{2, QStringLiteral("Kitchen"), airPlaySpeaker, true});
            m.airPlayDevices().append(AirPlayDevice{3, QStringLiteral("Den"), airPlaySpeaker, true});
            break;
        default:
            break;
        }
    }

private slots:
    void initTestCase()
    {
        TAVORIN_REQUIRE_SESSION(soundServerRunning(), "The PulseAudio server");
        QVERIFY(m_settingsDir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
        QCoreApplication::setApplicationName(QStringLiteral("Tavorin"));
        // Sends user settings to the temporary directory. QSettings objects that already exist are
        // not affected by setPath(), so this is done before the tests run.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    }

    void init()
    {
        // Forgets the volume left by an earlier test. With 65 still remembered, the refusing row
        // would plan 65 instead of 80.
        FadeSetting::remember(std::nullopt);
        f = std::make_unique<StandInFixture>();
        f->addSong(StandInFixture::song(songID, QStringLiteral("Blue Song")));
        f->addSong(StandInFixture::song(QStringLiteral("00000000000000B2"), QStringLiteral("Other")));
    }
    void cleanup() { f.reset(); }

    // Runs first, before any connection to the real server exists: the computer's side
    // reads as unknown, the player's side as usual.
    void probeWithoutSoundServer()
    {
        setUp(Music::paused);
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/tavorin-no-sound-server");
        const SoundCheck check = awaitTask(SoundCheck::run());
        // Restored before the first comparison, because a failing QCOMPARE leaves the function at
        // once and later tests would then look for a server that does not exist.
        qputenv("PULSE_SERVER", server);
        QCOMPARE(check.output, QString());
        QCOMPARE(check.systemVolume, std::nullopt);
        QVERIFY(!check.systemMuted);
        // An unknown output is shown as "?" with a tick, and the line for the sound volume is left
        // out altogether. Not knowing is not treated as a fault, so the plan stays empty.
        QCOMPARE(check.reportLines(), QStringLiteral("✗ Music is paused · ✓ Music's volume: 70 · "
                                                     "✓ Music plays to: Computer · ✓ Sound output: ?"));
        QVERIFY(check.fixPlan().isEmpty());
    }

    void probe_data()
    {
        QTest::addColumn<Music>("music");
        QTest::addColumn<QString>("report"); // the player's part
        QTest::addColumn<QStringList>("plan");
        // A crossfade can be stuck while the position still moves, so playing alone is enough to
        // plan the pause and play.
        QTest::newRow("playing and moving: the pause and play is still planned")
            << Music::playing
            << QStringLiteral("✓ Music is playing Blue Song · ✓ Music's volume: 70 · ✓ Music plays to: Computer")
            << QStringList{pausePlay};
        QTest::newRow("paused: nothing to fix")
            << Music::paused << QStringLiteral("✗ Music is paused · ✓ Music's volume: 70 · ✓ Music plays to: Computer")
            << QStringList{};
        QTest::newRow("playing, but the position stands still")
            << Music::stuck
            << QStringLiteral("✗ Music says playing, but the song isn't moving · ✓ Music's volume: 70 · "
                              "✓ Music plays to: Computer")
            << QStringList{pausePlay};
        // Without an answer the volume reads as 0, which counts as too low, and with nothing
        // remembered the plan proposes 80.
        QTest::newRow("refusing automation: not responding, volume 0")
            << Music::refusing << QStringLiteral("✗ Music is not responding · ✗ Music's volume: 0 · ✓ Music plays to: ?")
            << QStringList{QStringLiteral("Set Music's volume to 80")};
        QTest::newRow("volume 4 with 65 remembered")
            << Music::quiet << QStringLiteral("✗ Music is paused · ✗ Music's volume: 4 · ✓ Music plays to: Computer")
            << QStringList{QStringLiteral("Set Music's volume to 65")};
        QTest::newRow("muted")
            << Music::muted
            << QStringLiteral("✗ Music is paused · ✓ Music's volume: 70 · ✗ Music is muted · ✓ Music plays to: Computer")
            << QStringList{QStringLiteral("Unmute Music")};
        // An empty selection is reported as "?" and passes, in contrast to the next row, where
        // other speakers are selected and this computer is not.
        QTest::newRow("no AirPlay device selected plays here")
            << Music::noAirPlay << QStringLiteral("✗ Music is paused · ✓ Music's volume: 70 · ✓ Music plays to: ?")
            << QStringList{};
        QTest::newRow("two speakers, not this computer")
            << Music::otherSpeakers
            << QStringLiteral("✗ Music is paused · ✓ Music's volume: 70 · ✗ Music plays to: Kitchen, Den")
            << QStringList{QStringLiteral("Play to this computer (Music's AirPlay)")};
    }
    void probe()
    {
        QFETCH(Music, music);
        QFETCH(QString, report);
        QFETCH(QStringList, plan);
        // The expected report ends in "Sound volume: 50", so the sink must be at that level before
        // the check runs.
        SystemVolume::setVolume(50);
        setUp(music);
        const qint64 before = f->clock.monotonicMs();
        const SoundCheck check = awaitTask(SoundCheck::run());
        // The probe waits 1200 ms on the fixture's clock between its two position readings. A
        // refused script never gets as far as the wait.
        if (music != Music::refusing)
            QCOMPARE(f->clock.monotonicMs() - before, 1200);
        const QString output = SystemVolume::outputDeviceName().value_or(QString());
        // Without this an unreadable name would be compared as an empty text, and the check of the
        // output would prove nothing.
        QVERIFY(!output.isEmpty());
        QCOMPARE(check.output, output);
        QCOMPARE(check.reportLines(), report + QStringLiteral(" · ✓ Sound output: ") + output + QStringLiteral(" · ✓ Sound volume: 50"));
        QCOMPARE(check.fixPlan(), plan);
    }

    void computerSide_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QList<SoundCheck::Finding>>("findings"); // the computer's
        QTest::addColumn<QStringList>("plan");
        using F = SoundCheck::Finding;
        QTest::newRow("muted") << 50 << true
                               << QList<F>{{true, QStringLiteral("Sound volume: 50"), true},
                                           {false, QStringLiteral("The computer's sound is muted"), true}}
                               << QStringList{QStringLiteral("Unmute the computer")};
        // A volume of 0 is marked as a failure, but the plan has no step that raises the
        // computer's volume.
        QTest::newRow("volume 0: reported, nothing to fix")
            << 0 << false << QList<F>{{false, QStringLiteral("Sound volume: 0"), true}} << QStringList{};
    }
    void computerSide()
    {
        QFETCH(int, volume);
        QFETCH(bool, muted);
        QFETCH(QList<SoundCheck::Finding>, findings);
        QFETCH(QStringList, plan);
        // A paused, otherwise healthy player adds three findings and no step to the plan. That
        // puts the output at index 3 and the computer's level from index 4 on, and leaves the plan
        // to the computer's side.
        setUp(Music::paused);
        SystemVolume::setVolume(volume);
        SystemVolume::setMuted(muted);
        const SoundCheck check = awaitTask(SoundCheck::run());
        QCOMPARE(check.systemVolume, std::optional(volume));
        QCOMPARE(check.systemMuted, muted);
        const QList<SoundCheck::Finding> all = check.findings();
        QCOMPARE(all.at(3), (SoundCheck::Finding{true, QStringLiteral("Sound output: ") + check.output, true}));
        QCOMPARE(all.mid(4), findings);
        QCOMPARE(check.fixPlan(), plan);
    }

    void fixEverything()
    {
        setUp(Music::otherSpeakers);
        // setUp() left the player paused. Playing again adds the pause and play to the plan, and
        // with the mute, the low volume and the speakers all four of the player's steps are
        // needed.
        player([](PlayerModel &m) {
            m.play();
            m.setMute(true);
            m.setSoundVolume(2);
        });
        FadeSetting::remember(65);
        SystemVolume::setVolume(40);
        SystemVolume::setMuted(true);
        const SoundCheck check = awaitTask(SoundCheck::run());
        QCOMPARE(check.fixPlan(),
                 (QStringList{QStringLiteral("Unmute Music"), QStringLiteral("Set Music's volume to 65"),
                              QStringLiteral("Play to this computer (Music's AirPlay)"), QStringLiteral("Unmute the computer"),
                              pausePlay}));
        // The order differs from the plan: the plan lists the pause and play last, whereas the
        // steps done end with the unmuting of the computer.
        QCOMPARE(awaitTask(check.fix()),
                 (QStringList{QStringLiteral("unmuted Music"), QStringLiteral("Music volume → 65"),
                              QStringLiteral("Music plays to this computer"), QStringLiteral("paused and played again"),
                              QStringLiteral("unmuted the computer")}));
        const auto [muted, volume, selected, state] = player([](PlayerModel &m) {
            QStringList names;
            for (const AirPlayDevice &device : m.airPlayDevices()) {
                if (device.selected)
                    names.append(device.name);
            }
            return std::tuple(m.mute(), m.soundVolume(), names, m.playerState());
        });
        QVERIFY(!muted);
        QCOMPARE(volume, 65);
        QCOMPARE(selected, QStringList{QStringLiteral("Computer")});
        QCOMPARE(state, PlayerState::Playing);
        // Only the mute is lifted; the computer's volume stays at 40.
        QCOMPARE(macLevel(), (SystemVolume::Level{40, false}));

        // Checked again, only the pause and play is left.
        QCOMPARE(awaitTask(SoundCheck::run()).fixPlan(), QStringList{pausePlay});
    }

    void fixWithNothingToDoSendsAnEmptyBlock()
    {
        SystemVolume::setVolume(50);
        setUp(Music::paused);
        const SoundCheck check = awaitTask(SoundCheck::run());
        QCOMPARE(awaitTask(check.fix()), QStringList{});
        // The block is sent even when it holds no statements, and this script, unlike the one for
        // saving a song, ends with a line break.
        QCOMPARE(f->scripts().constLast(), QStringLiteral("tell application \"Music\"\nend tell\n"));
    }

    // The player refuses the fix: the computer was unmuted all the same, and the list
    // ends with the failure.
    void fixThatFails()
    {
        // Filled in by hand, because a probe of a refusing player would read "not responding" and
        // volume 0. fix() works from these fields, so they alone decide the steps: volume 3 is too
        // low, and the computer is muted.
        SoundCheck check;
        check.state = QStringLiteral("paused");
        check.musicVolume = 3;
        check.systemVolume = 30;
        check.systemMuted = true;
        SystemVolume::setVolume(30);
        SystemVolume::setMuted(true);
        f->standIn->setAutomationAllowed(false);
        // The volume step is listed although the player refused the script; the final entry is
        // what reports the failure.
        QCOMPARE(awaitTask(check.fix()),
                 (QStringList{QStringLiteral("Music volume → 80"), QStringLiteral("unmuted the computer"),
                              QStringLiteral("failed: ") + AppleScriptError::notAuthorised().description()}));
        QCOMPARE(macLevel(), (SystemVolume::Level{30, false}));
    }
};

QTEST_GUILESS_MAIN(TestSoundCheck)
#include "tst_soundcheck.moc"
