// The preview player on the sound server (the session's null sink) with the clips of the
// web stand-in's catalogue: the clip really plays, its sound reaches the sink and its
// position moves on; a clip that fails in any way leaves the player alone and says why; the player
// is paused before the first preview of a run and resumed at its end, only when it was
// playing; moving between previews leaves it alone; a stop while the player is still
// answering plays nothing and still resumes; only https or the loopback stand-in plays.
#include "faultyclips.h"
#include "guruviewfixture.h"

#include "applescriptrunner.h"
#include "gurudiscoverviewparts.h"
#include "previewplayer.h"
#include "secretstore.h"
#include "serviceendpoints.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWaitCondition>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Forwards every script to the player, holding those that contain a given text on the
// player until let go.
class HeldScripts : public ScriptHost
{
public:
    explicit HeldScripts(std::shared_ptr<ScriptHost> player) : m_player(std::move(player)) {}

    ScriptResult runScript(const QString &source) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_order.append(source);
            for (const QString &text : std::as_const(m_held)) {
                if (source.contains(text)) {
                    ++m_reached[text];
                    while (m_held.contains(text))
                        m_letGo.wait(&m_mutex);
                    break;
                }
            }
        }
        return m_player->runScript(source);
    }
    void hold(const QString &text)
    {
        QMutexLocker lock(&m_mutex);
        m_held.insert(text);
    }
    void letGo(const QString &text)
    {
        QMutexLocker lock(&m_mutex);
        m_held.remove(text);
        m_letGo.wakeAll();
    }
    void letGoAll()
    {
        QMutexLocker lock(&m_mutex);
        m_held.clear();
        m_letGo.wakeAll();
    }
    int reached(const QString &text) const
    {
        QMutexLocker lock(&m_mutex);
        return m_reached.value(text);
    }
    // Where the first script containing `text` came in the order the player was reached,
    // or -1 when none has reached it.
    qsizetype firstReached(const QString &text) const
    {
        QMutexLocker lock(&m_mutex);
        for (qsizetype at = 0; at < m_order.size(); ++at) {
            if (m_order.at(at).contains(text))
                return at;
        }
        return -1;
    }

private:
    std::shared_ptr<ScriptHost> m_player;
    mutable QMutex m_mutex;
    QWaitCondition m_letGo;
    QSet<QString> m_held;
    QHash<QString, int> m_reached;
    QStringList m_order; // every script, as it reached the player
};

const QString pauseMark = u"if player state is playing then"_s;
const QString resumeMark = u"tell application \"Music\" to play"_s;
const QString slowMark = u"slow one"_s;
const QString queuedMark = u"queued one"_s;

// A script of another part of the app, sent now and marked with `mark`.
void sendOther(const QString &mark)
{
    GuruDiscoverViewParts::detachTask(
        AppleScriptRunner::shared().run<void>(u"tell application \"Music\" to return \""_s + mark + u'"', {}));
}

// The lines logged while the quit resumes the player (from any thread).
QMutex quitLinesMutex;
QStringList &quitLines()
{
    static QStringList lines;
    return lines;
}

void keepQuitLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&quitLinesMutex);
    quitLines().append(message);
}

} // namespace

class TestPreviewPlayer : public QObject
{
    Q_OBJECT

private:
    // Waits while a script is held on the player: a held script stays in flight, so this
    // wait does not settle the runner.
    static bool waitHeld(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 15000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::usleep(2000);
        }
        return done();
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

    // The clip's sound reaches the sound server: the session's null sink, heard through its
    // monitor while the preview plays, carries the clip's tone, not the silence a null sink
    // gives when nothing is written to it.
    void theClipReachesTheSink()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        const auto clips = previews(f);
        PreviewPlayer preview;
        preview.toggle(clips.at(0).first, clips.at(0).second);
        QVERIFY2(waitReal(f, [&] { return preview.playbackState() == u"playing"_s && preview.position() > 0; }),
                 qPrintable(preview.playbackState()));

        // The clip's own stream on the server, heard as it is written: other tests may turn
        // the sink itself down or mute it meanwhile.
        QString stream;
        QVERIFY(waitReal(f, [&] {
            QProcess list;
            list.start(u"pactl"_s, {u"list"_s, u"sink-inputs"_s});
            list.waitForFinished(5000);
            QString current;
            for (const QString &line : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n')) {
                if (line.startsWith(u"Sink Input #"_s))
                    current = line.mid(12).trimmed();
                else if (line.contains(u"application.process.id = \"%1\""_s.arg(QCoreApplication::applicationPid())))
                    stream = current;
            }
            return !stream.isEmpty();
        }));
        QProcess monitor;
        monitor.start(u"parec"_s, {u"--raw"_s, u"--format=s16le"_s, u"--channels=1"_s, u"--rate=44100"_s,
                                   u"--latency-msec=50"_s, u"--monitor-stream="_s + stream});
        QVERIFY2(monitor.waitForStarted(), "parec runs");
        const auto endMonitor = qScopeGuard([&monitor] {
            monitor.kill();
            monitor.waitForFinished();
        });
        // Half a second of the sink's sound.
        QByteArray heard;
        constexpr qsizetype wanted = 44100 * 2 / 2;
        QVERIFY2(waitReal(f,
                          [&] {
                              heard += monitor.readAllStandardOutput();
                              return heard.size() >= wanted || monitor.state() == QProcess::NotRunning;
                          }),
                 monitor.readAllStandardError().constData());
        QVERIFY2(heard.size() >= wanted, monitor.readAllStandardError().constData());
        QCOMPARE(preview.playbackState(), u"playing"_s);
        int peak = 0;
        for (qsizetype at = 0; at + 1 < heard.size(); at += 2)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(heard.constData() + at))));
        QVERIFY2(peak > 100, qPrintable(u"the loudest sample heard is %1"_s.arg(peak)));
        preview.stop();
    }

    // A clip that cannot be heard, whatever the way (a status, no answer, a body that is
    // not sound, one cut short or too slow to come): Music is not paused for it, the run
    // ends, and the user is told why. A table of the cases is printed: how long Music was
    // paused and what was said, how long after the click.
    void clipsThatFail_data()
    {
        QTest::addColumn<QString>("path"); // on the test's clip server; "refused": a port where nothing listens
        QTest::addColumn<QString>("told");
        const QString unplayable = u"This song's preview can't be played: try another song"_s;
        const QString unavailable = u"This song's preview isn't available: try another song"_s;
        const QString unfetched = u"Couldn't fetch the preview: try again in a moment"_s;
        const QString tooSlow = u"The preview took too long to come: try again in a moment"_s;
        QTest::newRow("404") << u"/404"_s << unavailable;
        QTest::newRow("500") << u"/500"_s << unfetched;
        QTest::newRow("refused") << u"refused"_s << unfetched;
        QTest::newRow("never answers") << u"/never"_s << tooSlow;
        QTest::newRow("junk") << u"/junk"_s << unplayable;
        QTest::newRow("empty") << u"/empty"_s << unplayable;
        QTest::newRow("an HTML page") << u"/page"_s << unplayable;
        QTest::newRow("a picture of the stand-in's") << u"picture"_s << unplayable;
        QTest::newRow("truncated") << u"/truncated"_s << unfetched;
        QTest::newRow("slow 20 s") << u"/slow"_s << tooSlow;
    }
    void clipsThatFail()
    {
        QFETCH(QString, path);
        QFETCH(QString, told);
        GuruViewFixture f;
        QVERIFY(f.discover());
        const auto clips = previews(f);
        f.h.play(0);
        FaultyClips server;
        QString base = server.base();
        QString address = base + path;
        if (path == u"refused"_s) {
            base = u"http://127.0.0.1:%1"_s.arg(refusingPort());
            address = base + u"/clip.m4a"_s;
        } else if (path == u"picture"_s) {
            const QUrl clip(clips.at(0).second);
            base = clip.resolved(QUrl(u"/"_s)).toString().chopped(1);
            address = clip.resolved(QUrl(u"/artwork/"_s + clips.at(0).first + u"/100x100bb.jpg"_s)).toString();
        }
        const int pausesBefore = f.h.recorder->count(pauseMark);
        PreviewPlayer preview;
        QSignalSpy said(&preview, &PreviewPlayer::couldNotPlay);
        // The clip's server stands in for the catalogue's while the click takes its address.
        const QByteArray standIn = qgetenv(ServiceEndpoints::standInVariable);
        qputenv(ServiceEndpoints::standInVariable, base.toUtf8());
        preview.toggle(clips.at(0).first, address);
        qputenv(ServiceEndpoints::standInVariable, standIn);
        // The card shows the preview coming.
        QCOMPARE(preview.loadingID(), clips.at(0).first);

        QElapsedTimer since;
        since.start();
        qint64 paused = 0;
        qint64 saidAfter = -1;
        qint64 last = 0;
        bool wasPaused = false;
        waitReal(f, [&] {
            const qint64 now = since.elapsed();
            if (wasPaused)
                paused += now - last;
            last = now;
            wasPaused = musicState(f) == PlayerState::Paused;
            if (saidAfter < 0 && !said.isEmpty())
                saidAfter = now;
            return !said.isEmpty() && !wasPaused && preview.playingID().isEmpty();
        }, 25000);
        const QString text = said.isEmpty() ? u"(nothing)"_s : said.at(0).at(0).toString();
        std::printf("clip failure | %-14s | Music paused %6lld ms | said after %6lld ms | %s\n",
                    QTest::currentDataTag(), paused, saidAfter, qPrintable(text));
        std::fflush(stdout);
        QCOMPARE(text, told);
        QCOMPARE(said.size(), 1);
        QCOMPARE(f.h.recorder->count(pauseMark), pausesBefore);
        QCOMPARE(musicState(f), PlayerState::Playing);
        QCOMPARE(preview.playingID(), QString());
        QCOMPARE(preview.loadingID(), QString());
        QVERIFY(!preview.hasPlayer());
        QVERIFY(!PreviewPlayer::isSoundOff());

        // The next preview plays.
        preview.toggle(clips.at(1).first, clips.at(1).second);
        QVERIFY(waitReal(f, [&] { return preview.playbackState() == u"playing"_s && preview.position() > 0; }));
        preview.stop();
        QVERIFY(waitReal(f, [&] { return musicState(f) == PlayerState::Playing; }));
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
    // it paused plays again. A stop before the pause was sent (the sound server is asked
    // first) sends nothing.
    void stopWhileWaiting_data()
    {
        QTest::addColumn<bool>("pauseSent");
        QTest::newRow("the pause on the player") << true;
        QTest::newRow("the sound server asked") << false;
    }
    void stopWhileWaiting()
    {
        QFETCH(bool, pauseSent);
        GuruViewFixture f;
        QVERIFY(f.discover());
        const auto clips = previews(f);
        f.h.play(0);
        const auto held = std::make_shared<HeldScripts>(f.h.recorder);
        AppleScriptRunner::shared().setHost(held);
        const auto releaseAll = qScopeGuard([&held] { held->letGoAll(); });
        held->hold(pauseMark);
        PreviewPlayer preview;
        preview.toggle(clips.at(0).first, clips.at(0).second);
        if (pauseSent)
            QVERIFY(waitHeld([&] { return held->reached(pauseMark) == 1; }));
        preview.stop();
        held->letGo(pauseMark);
        // A pause that reached the player is undone, and no resume goes without one. (A sound
        // server that answers at once, before the stop, lets the pause go out even in the
        // row that stops while it is asked.)
        const auto settled = [&] {
            return AppleScriptRunner::shared().inFlight() == 0 && f.h.recorder->count(resumeMark) == held->reached(pauseMark);
        };
        QVERIFY(waitReal(f, settled));
        f.h.settle();
        QVERIFY(waitReal(f, settled));
        if (pauseSent)
            QCOMPARE(held->reached(pauseMark), 1);
        QCOMPARE(f.h.recorder->count(resumeMark), held->reached(pauseMark));
        QCOMPARE(preview.playingID(), QString());
        QVERIFY(!preview.hasPlayer());
        QCOMPARE(musicState(f), PlayerState::Playing);
    }

    // Quick clicks while the player is still on a preview's pause or resume (play, stop,
    // play again; another song): the answers come after the clicks, and the run's end
    // still resumes the player a preview paused, and only that one. A player the user had
    // paused stays paused.
    void clicksWhileThePlayerAnswers_data()
    {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<bool>("musicPlays");
        QTest::newRow("play, stop, play while the first pause is on the player") << u"playStopPlay"_s << true;
        QTest::newRow("stop and play again while the resume is on the player") << u"resumeHeld"_s << true;
        QTest::newRow("another song while the first pause is on the player") << u"anotherSong"_s << true;
        QTest::newRow("play, stop, play with the player paused by the user") << u"playStopPlay"_s << false;
    }
    void clicksWhileThePlayerAnswers()
    {
        QFETCH(QString, clicks);
        QFETCH(bool, musicPlays);
        GuruViewFixture f;
        QVERIFY(f.discover());
        const auto clips = previews(f);
        QCOMPARE(clips.size(), 2);
        f.h.play(0);
        if (!musicPlays)
            f.h.standIn->withModel([](PlayerModel &player) { player.pause(); });
        const PlayerState before = musicState(f);
        const auto held = std::make_shared<HeldScripts>(f.h.recorder);
        AppleScriptRunner::shared().setHost(held);
        const auto releaseAll = qScopeGuard([&held] { held->letGoAll(); });
        const int resumesBefore = f.h.recorder->count(resumeMark);
        PreviewPlayer preview;
        QString last = clips.at(0).first;
        if (clicks == u"resumeHeld"_s) {
            preview.toggle(clips.at(0).first, clips.at(0).second);
            QVERIFY(waitReal(f, [&] { return preview.playingID() == clips.at(0).first; }));
            held->hold(resumeMark);
            preview.stop();
            QVERIFY(waitHeld([&] { return held->reached(resumeMark) == 1; }));
            preview.toggle(clips.at(0).first, clips.at(0).second);
            held->letGo(resumeMark);
        } else {
            held->hold(pauseMark);
            preview.toggle(clips.at(0).first, clips.at(0).second);
            QVERIFY(waitHeld([&] { return held->reached(pauseMark) == 1; }));
            if (clicks == u"anotherSong"_s) {
                last = clips.at(1).first;
                preview.toggle(clips.at(1).first, clips.at(1).second);
            } else {
                preview.stop();
                preview.toggle(clips.at(0).first, clips.at(0).second);
            }
            // The second click's pause is queued too (each asks the sound server first).
            QVERIFY(waitHeld([] { return AppleScriptRunner::shared().inFlight() == 2; }));
            held->letGo(pauseMark);
        }
        QVERIFY(waitReal(f, [&] { return preview.playingID() == last; }));
        QCOMPARE(musicState(f), PlayerState::Paused);

        // The window's close ends the run.
        preview.stop();
        QVERIFY(waitReal(f, [] { return AppleScriptRunner::shared().inFlight() == 0; }));
        QCOMPARE(musicState(f), before);
        // One resume for each pause that took effect, none for the user's own pause.
        const int resumes = f.h.recorder->count(resumeMark) - resumesBefore;
        QCOMPARE(resumes, !musicPlays ? 0 : clicks == u"resumeHeld"_s ? 2 : 1);
    }

    // A song's preview goes with its card: when the list loses the song (removed, the list
    // emptied under it), its clip stops and Music plays again, also when the preview still
    // waits for Music's answer. A preview of a song still listed plays on.
    void aCardLeavingTheList_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("playsOn");
        QTest::newRow("its song removed") << u"remove"_s << false << false;
        QTest::newRow("the list emptied") << u"reset"_s << false << false;
        QTest::newRow("its song removed while Music answers the pause") << u"remove"_s << true << false;
        QTest::newRow("another song removed") << u"removeOther"_s << false << true;
    }
    void aCardLeavingTheList()
    {
        QFETCH(QString, change);
        QFETCH(bool, waiting);
        QFETCH(bool, playsOn);
        GuruViewFixture f;
        std::unique_ptr<GuruDiscoverView> view;
        QList<std::pair<QString, QString>> clips;
        startPreviews(f, view, clips);
        if (QTest::currentTestFailed())
            return;
        PreviewPlayer &preview = *view->preview();
        const auto held = std::make_shared<HeldScripts>(f.h.recorder);
        AppleScriptRunner::shared().setHost(held);
        const auto releaseAll = qScopeGuard([&held] { held->letGoAll(); });
        if (waiting)
            held->hold(pauseMark);
        preview.toggle(clips.at(0).first, clips.at(0).second);
        if (waiting)
            QVERIFY(waitHeld([&] { return held->reached(pauseMark) == 1; }));
        else
            QVERIFY(waitReal(f, [&] { return preview.playbackState() == u"playing"_s; }));

        if (change == u"reset"_s)
            f.engine().reset();
        else
            view->remove(change == u"removeOther"_s ? clips.at(1).first : clips.at(0).first);
        held->letGoAll();
        const QString gone = change == u"removeOther"_s ? clips.at(1).first : clips.at(0).first;
        QVERIFY(waitReal(f, [&] { return view->rows()->indexOf(gone) < 0; }));
        f.h.settle();
        if (playsOn) {
            QCOMPARE(preview.playingID(), clips.at(0).first);
            QCOMPARE(musicState(f), PlayerState::Paused);
            return;
        }
        QVERIFY(waitReal(f, [&] { return musicState(f) == PlayerState::Playing; }));
        QCOMPARE(preview.playingID(), QString());
        QVERIFY(!preview.hasPlayer());
        QCOMPARE(f.h.recorder->count(resumeMark), 1);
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
        // Resumed when its pause reached the player before the quit; one still queued never does.
        QTest::newRow("a preview still waits for the player's answer") << true << u"waiting"_s << -1;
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
        const int pausesBefore = f.h.recorder->count(u"if player state is playing then"_s);
        PreviewPlayer preview;
        preview.toggle(clips.at(0).first, clips.at(0).second);
        if (atTheQuit != u"waiting"_s) {
            QVERIFY(waitReal(f, [&] { return preview.playingID() == clips.at(0).first; }));
            QCOMPARE(musicState(f), musicPlays ? PlayerState::Paused : PlayerState::Stopped);
        }
        if (atTheQuit == u"closed"_s)
            preview.stop();

        QVERIFY(PreviewPlayer::resumeMusicBeforeQuit(std::chrono::seconds(10)));
        if (resumes < 0)
            resumes = f.h.recorder->count(u"if player state is playing then"_s) - pausesBefore;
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

    // The quit's resume comes first, whatever else waits for the player: it goes ahead of
    // the scripts still queued, right after the one the player runs now, and a pause of a
    // preview still queued when the quit comes never reaches the player, since it would
    // pause it again after that resume. Every row ends with the player playing.
    //
    // When the player does not answer in time, the quit's line tells what a preview left
    // on it, and nothing about a preview where none paused the player.
    void theQuitGoesFirst_data()
    {
        QTest::addColumn<QString>("atTheQuit");
        QTest::addColumn<bool>("answersInTime");
        QTest::addColumn<bool>("resumedExpected");
        QTest::addColumn<QString>("told"); // the line about a preview; empty: none
        const QString noPreview;
        QTest::newRow("the resume behind other scripts queued") << u"queued"_s << true << true << noPreview;
        QTest::newRow("a pause on the player, answering just after the quit") << u"pausing"_s << true << true << noPreview;
        // The pause never reaches the player: nothing of a preview is left paused.
        QTest::newRow("a pause queued behind a slow script") << u"pauseQueued"_s << false << true << noPreview;
        QTest::newRow("the player slow, no preview") << u"slow"_s << false << true << noPreview;
        QTest::newRow("a preview paused the player, which is slow with another script")
            << u"queued"_s << false << false
            << u"Quitting while the player, paused for a Guru preview, has not answered its resume"_s;
        QTest::newRow("a preview's pause on the player, not answered in time")
            << u"pausing"_s << false << false
            << u"Quitting while the player has not answered the pause of a Guru preview; it may stay paused"_s;
    }
    void theQuitGoesFirst()
    {
        QFETCH(QString, atTheQuit);
        QFETCH(bool, answersInTime);
        QFETCH(bool, resumedExpected);
        QFETCH(QString, told);
        GuruViewFixture f;
        QVERIFY(f.discover());
        const auto clips = previews(f);
        f.h.play(0);
        const auto held = std::make_shared<HeldScripts>(f.h.recorder);
        AppleScriptRunner::shared().setHost(held);
        // A failed check leaves nothing held: the fixture's end waits for the worker.
        const auto releaseAll = qScopeGuard([&held] { held->letGoAll(); });
        const int pausesBefore = f.h.recorder->count(pauseMark);
        const int resumesBefore = f.h.recorder->count(resumeMark);
        PreviewPlayer preview;
        QString letGoFirst; // let go from another thread while the quit waits
        if (atTheQuit == u"queued"_s) {
            preview.toggle(clips.at(0).first, clips.at(0).second);
            QVERIFY(waitReal(f, [&] { return preview.playingID() == clips.at(0).first; }));
            QCOMPARE(musicState(f), PlayerState::Paused);
            held->hold(slowMark);
            held->hold(queuedMark);
            sendOther(slowMark);
            QVERIFY(waitHeld([&] { return held->reached(slowMark) == 1; }));
            sendOther(queuedMark);
            letGoFirst = slowMark;
        } else if (atTheQuit == u"pausing"_s) {
            held->hold(pauseMark);
            preview.toggle(clips.at(0).first, clips.at(0).second);
            QVERIFY(waitHeld([&] { return held->reached(pauseMark) == 1; }));
            letGoFirst = pauseMark;
        } else {
            held->hold(slowMark);
            sendOther(slowMark);
            QVERIFY(waitHeld([&] { return held->reached(slowMark) == 1; }));
            if (atTheQuit == u"pauseQueued"_s)
                preview.toggle(clips.at(0).first, clips.at(0).second);
        }
        std::thread letGo;
        if (!letGoFirst.isEmpty() && answersInTime)
            letGo = std::thread([&held, letGoFirst] {
                QThread::msleep(200);
                held->letGo(letGoFirst);
            });
        quitLines().clear();
        const QtMessageHandler before = qInstallMessageHandler(&keepQuitLine);
        const bool resumed = PreviewPlayer::resumeMusicBeforeQuit(answersInTime ? std::chrono::seconds(10)
                                                                                 : std::chrono::milliseconds(300));
        qInstallMessageHandler(before);
        if (letGo.joinable())
            letGo.join();
        const QStringList aboutAPreview = quitLines().filter(u"Guru preview"_s);
        if (told.isEmpty())
            QVERIFY2(aboutAPreview.isEmpty(), qPrintable(aboutAPreview.join(u'\n')));
        else
            QCOMPARE(aboutAPreview, QStringList{told});
        if (answersInTime) {
            // The resume reached the player before anything still queued at the quit (the
            // worker goes on with those once the resume has ended), and it plays again.
            QVERIFY(resumed);
            const qsizetype resumeAt = held->firstReached(resumeMark);
            QVERIFY(resumeAt >= 0);
            const qsizetype queuedAt = held->firstReached(queuedMark);
            QVERIFY2(queuedAt < 0 || queuedAt > resumeAt, "a script queued before the quit reached the player first");
            QCOMPARE(musicState(f), PlayerState::Playing);
            QCOMPARE(f.h.recorder->count(resumeMark), resumesBefore + 1);
        } else {
            QCOMPARE(resumed, resumedExpected);
        }
        held->letGoAll();
        QVERIFY(waitReal(f, [] { return AppleScriptRunner::shared().inFlight() == 0; }));
        QCOMPARE(musicState(f), PlayerState::Playing);
        if (atTheQuit == u"pauseQueued"_s)
            QCOMPARE(f.h.recorder->count(pauseMark), pausesBefore);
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
