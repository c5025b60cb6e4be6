// The preview player on the sound server (the session's null sink) with the clips of the
// web stand-in's catalogue: the clip really plays and its position moves on; the player
// is paused before the first preview of a run and resumed at its end, only when it was
// playing; moving between previews leaves it alone; a stop while the player is still
// answering plays nothing and still resumes; only https or the loopback stand-in plays.
#include "guruviewfixture.h"

#include "previewplayer.h"
#include "secretstore.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The player's own state in the stand-in.
PlayerState musicState(GuruViewFixture &f)
{
    return f.h.standIn->withModel([](PlayerModel &player) { return player.playerState(); });
}

} // namespace

class TestPreviewPlayer : public QObject
{
    Q_OBJECT

private:
    // Waits in real time (the clip plays on the sound server's clock), letting the model's
    // scripts answer meanwhile.
    static bool waitReal(GuruViewFixture &f, const std::function<bool()> &done, int ms = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) {
            f.h.settle();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::usleep(2000);
        }
        return done();
    }
    // The preview addresses of the first two catalogue picks.
    static QList<std::pair<QString, QString>> previews(GuruViewFixture &f)
    {
        QList<std::pair<QString, QString>> found;
        for (const DiscoverCandidate &c : f.engine().list())
            if (c.song.previewURL && found.size() < 2)
                found.append({c.song.id, *c.song.previewURL});
        return found;
    }

private slots:
    void initTestCase()
    {
        qputenv(SecretStore::suffixVariable, "-previewplayer");
        if (qEnvironmentVariableIsSet("REQUIRE_SESSION"))
            QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "the sound server of the session is missing");
    }

    void scripts()
    {
        QCOMPARE(PreviewPlayer::pauseScript().size(), 131);
        QCOMPARE(PreviewPlayer::pauseScript().count(u'\n'), 6);
        QCOMPARE(PreviewPlayer::resumeScript(), u"tell application \"Music\" to play"_s);
    }

    // A run of previews while the player plays: paused once, resumed once at the end.
    void runWhileMusicPlays()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        const auto clips = previews(f);
        QCOMPARE(clips.size(), 2);
        QVERIFY2(clips.first().second.startsWith(f.web.baseUrl().toString()), qPrintable(clips.first().second));
        f.h.play(0);
        QCOMPARE(musicState(f), PlayerState::Playing);
        const int pausesBefore = f.h.recorder->count(u"if player state is playing then"_s);

        PreviewPlayer preview;
        preview.toggle(clips.at(0).first, clips.at(0).second);
        QCOMPARE(preview.playingID(), QString()); // waits for the player's answer first
        QVERIFY(waitReal(f, [&] { return preview.playingID() == clips.at(0).first; }));
        QCOMPARE(musicState(f), PlayerState::Paused);
        QVERIFY(preview.musicWasPlaying());
        QVERIFY2(waitReal(f, [&] { return preview.playbackState() == u"playing"_s && preview.position() > 300; }),
                 qPrintable(preview.playbackState()));
        QVERIFY(waitReal(f, [&] { return preview.progress() > 0; }));

        // The next preview of the run: no script, the first one stops at once.
        preview.toggle(clips.at(1).first, clips.at(1).second);
        QVERIFY(!preview.hasPlayer());
        QCOMPARE(preview.progress(), 0.0);
        QVERIFY(waitReal(f, [&] { return preview.playingID() == clips.at(1).first; }));
        QVERIFY(waitReal(f, [&] { return preview.playbackState() == u"playing"_s; }));
        QCOMPARE(f.h.recorder->count(u"if player state is playing then"_s), pausesBefore + 1);
        QCOMPARE(musicState(f), PlayerState::Paused);

        // Toggling the loaded song ends the run and resumes the player.
        preview.toggle(clips.at(1).first, clips.at(1).second);
        QCOMPARE(preview.playingID(), QString());
        QCOMPARE(preview.progress(), 0.0);
        QVERIFY(!preview.hasPlayer());
        QVERIFY(waitReal(f, [&] { return musicState(f) == PlayerState::Playing; }));
        QCOMPARE(f.h.recorder->count(u"tell application \"Music\" to play"_s), 1);
        QVERIFY(!preview.musicWasPlaying());
    }

    // The player was not playing: nothing to resume.
    void runWhileMusicIsQuiet()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        const auto clips = previews(f);
        PreviewPlayer preview;
        preview.toggle(clips.at(0).first, clips.at(0).second);
        QVERIFY(waitReal(f, [&] { return preview.playingID() == clips.at(0).first; }));
        QVERIFY(!preview.musicWasPlaying());
        preview.stop();
        f.h.settle();
        QCOMPARE(f.h.recorder->count(u"tell application \"Music\" to play"_s), 0);
        QCOMPARE(musicState(f), PlayerState::Stopped);
        // A stop with nothing loaded sends nothing.
        preview.stop();
        f.h.settle();
        QCOMPARE(f.h.recorder->count(u"tell application \"Music\" to play"_s), 0);
    }

    // A stop while the player still answers the first pause: nothing plays, and the player
    // it paused plays again.
    void stopWhileWaiting()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        const auto clips = previews(f);
        f.h.play(0);
        PreviewPlayer preview;
        preview.toggle(clips.at(0).first, clips.at(0).second);
        preview.stop();
        QVERIFY(waitReal(f, [&] { return f.h.recorder->count(u"tell application \"Music\" to play"_s) == 1; }));
        QCOMPARE(preview.playingID(), QString());
        QVERIFY(!preview.hasPlayer());
        QCOMPARE(musicState(f), PlayerState::Playing);
    }

    // Quitting, after the event loop has ended: the player a preview paused plays again
    // before the app goes (the windows' own stop comes after the script runner has shut
    // down), also when the window's close already sent the resume or a pause is still on
    // its way; a player that was not playing is left alone. Nothing here runs the event loop
    // between the quit's step and the checks. A quit is for the whole process: these rows
    // come after the other runs of previews.
    void theQuitResumesThePlayer_data()
    {
        QTest::addColumn<bool>("musicPlays");
        QTest::addColumn<QString>("atTheQuit");
        QTest::addColumn<int>("resumes");
        QTest::newRow("a preview plays, its window still open") << true << u"playing"_s << 1;
        QTest::newRow("the window's close sent the resume just before") << true << u"closed"_s << 1;
        QTest::newRow("a preview still waits for the player's answer") << true << u"waiting"_s << 1;
        QTest::newRow("the player was not playing") << false << u"playing"_s << 0;
    }
    void theQuitResumesThePlayer()
    {
        QFETCH(bool, musicPlays);
        QFETCH(QString, atTheQuit);
        QFETCH(int, resumes);
        GuruViewFixture f;
        QVERIFY(f.discover());
        const auto clips = previews(f);
        if (musicPlays)
            f.h.play(0);
        const PlayerState before = musicState(f);
        PreviewPlayer preview;
        preview.toggle(clips.at(0).first, clips.at(0).second);
        if (atTheQuit != u"waiting"_s) {
            QVERIFY(waitReal(f, [&] { return preview.playingID() == clips.at(0).first; }));
            QCOMPARE(musicState(f), musicPlays ? PlayerState::Paused : PlayerState::Stopped);
        }
        if (atTheQuit == u"closed"_s)
            preview.stop();

        QVERIFY(PreviewPlayer::resumeMusicBeforeQuit(std::chrono::seconds(10)));
        QCOMPARE(musicState(f), before);
        QCOMPARE(f.h.recorder->count(u"tell application \"Music\" to play"_s), resumes);
        QCOMPARE(preview.playingID(), QString());
        QVERIFY(!preview.hasPlayer());

        // What the quit leaves behind sends nothing more: the window going, the waiting
        // toggle's answer taken up.
        preview.stop();
        f.h.settle();
        QCOMPARE(musicState(f), before);
        QCOMPARE(f.h.recorder->count(u"tell application \"Music\" to play"_s), resumes);
        QVERIFY(!preview.hasPlayer());
    }

    // Only https, or the loopback stand-in the app runs against, is played.
    void refusedAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain http elsewhere") << u"http://audio.example/1.m4a"_s;
        QTest::newRow("a file") << u"file:///etc/hostname"_s;
        QTest::newRow("nothing") << QString();
    }
    void refusedAddresses()
    {
        QFETCH(QString, address);
        GuruViewFixture f;
        PreviewPlayer preview;
        preview.toggle(u"1"_s, address);
        f.h.settle();
        QCOMPARE(preview.playingID(), QString());
        QVERIFY(!preview.hasPlayer());
        QCOMPARE(f.h.recorder->count(u"if player state is playing then"_s), 0);
    }
};

QTEST_MAIN(TestPreviewPlayer)
#include "tst_previewplayer.moc"
