// The preview player when the sound cannot be heard, on a sound server of the test's own
// (the session's serves the other tests): one that hangs (stopped, as a server that no
// longer answers) before the first preview and under a later one, then one that ends.
// The window answers all along, a preview that cannot be heard leaves Music playing (or
// hands it back) and the window says why; once the server has gone, previews stay off,
// the app says so once in the log and Qt's own lines about it stay out.
#include "../../soundserver.h"
#include "guruviewfixture.h"

#include "previewplayer.h"
#include "previewsound.h"
#include "qtfalsealarm.h"
#include "secretstore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString pauseMark = u"if player state is playing then"_s;

// Every line that reaches the log behind the app's filter, from any thread.
QMutex linesMutex;
QStringList &lines()
{
    static QStringList kept;
    return kept;
}
QtMessageHandler testHandler = nullptr;
void keepLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&linesMutex);
        lines().append(message);
    }
    if (testHandler)
        testHandler(type, context, message);
}
QStringList linesWith(const QString &text)
{
    QMutexLocker lock(&linesMutex);
    return lines().filter(text);
}

// How late a timer on the GUI thread, due every 50 ms, came at worst while it ran.
class Lateness
{
public:
    Lateness()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_worst = std::max(m_worst, m_since.restart() - m_timer.interval());
        });
        m_timer.setInterval(50);
        m_since.start();
        m_timer.start();
    }
    [[nodiscard]] qint64 worstMs() const { return m_worst; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_worst = 0;
};

} // namespace

class TestPreviewNoSound : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    SoundServer m_sound;

private slots:
    void initTestCase()
    {
        qputenv(SecretStore::suffixVariable, "-previewnosound");
        QVERIFY2(m_sound.start(m_folder.filePath(u"sound"_s)), "a sound server of the test's own runs");
        // Read at the previews' first use of the sound server.
        qputenv("PULSE_SERVER", m_sound.address().toUtf8());
        testHandler = qInstallMessageHandler(keepLine);
    }
    void cleanupTestCase() { qInstallMessageHandler(testHandler); }

    // Qt's sound output's lines about its server are told apart from everything else: each
    // is kept out of the log and handed to the listener.
    void qtSoundLines_data()
    {
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        const int none = int(QtFalseAlarm::SoundLine::none);
        const int unreachable = int(QtFalseAlarm::SoundLine::unreachable);
        const int broken = int(QtFalseAlarm::SoundLine::broken);
        QTest::newRow("no server") << QByteArray("default") << int(QtWarningMsg)
                                   << u"PulseAudioService: pa_context_connect() failed"_s << unreachable;
        QTest::newRow("a server that hangs") << QByteArray("default") << int(QtCriticalMsg)
                                             << u"\"PulseAudioService: Connection failure: Timeout\""_s << unreachable;
        QTest::newRow("a server that ended") << QByteArray("default") << int(QtCriticalMsg)
                                             << u"PulseAudioService: Connection failure: Connection terminated"_s
                                             << unreachable;
        QTest::newRow("a stream that broke") << QByteArray("default") << int(QtWarningMsg)
                                             << u"\"Stream error: Connection terminated\""_s << broken;
        QTest::newRow("a write that failed") << QByteArray("qt.multimedia.pulseaudio.output") << int(QtWarningMsg)
                                             << u"pa_stream_begin_write error: Bad state"_s << broken;
        QTest::newRow("another line of the output") << QByteArray("qt.multimedia.pulseaudio.output")
                                                    << int(QtWarningMsg) << u"Stream error: Bad state"_s << none;
        QTest::newRow("a note, not a warning") << QByteArray("default") << int(QtDebugMsg)
                                               << u"PulseAudioService: Connection established"_s << none;
        QTest::newRow("a line of the app's") << QByteArray("default") << int(QtWarningMsg)
                                             << u"Could not save the tags"_s << none;
    }
    void qtSoundLines()
    {
        QFETCH(QByteArray, category);
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(int, line);
        static QList<QtFalseAlarm::SoundLine> heard;
        static QStringList passed;
        heard.clear();
        passed.clear();
        const QtMessageHandler before =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { passed << text; });
        QtFalseAlarm::install();
        QtFalseAlarm::setSoundListener([](QtFalseAlarm::SoundLine sound) { heard << sound; });
        QMessageLogger logger(__FILE__, __LINE__, Q_FUNC_INFO, category.constData());
        if (type == QtCriticalMsg)
            logger.critical("%s", qPrintable(message));
        else if (type == QtWarningMsg)
            logger.warning("%s", qPrintable(message));
        else
            logger.debug("%s", qPrintable(message));
        QtFalseAlarm::setSoundListener(nullptr);
        qInstallMessageHandler(before);
        QCOMPARE(QtFalseAlarm::soundLine(QtMsgType(type), category.constData(), message), QtFalseAlarm::SoundLine(line));
        if (QtFalseAlarm::SoundLine(line) == QtFalseAlarm::SoundLine::none) {
            QCOMPARE(passed, QStringList{message});
            QVERIFY(heard.isEmpty());
        } else {
            QCOMPARE(passed, QStringList{});
            QCOMPARE(heard, QList{QtFalseAlarm::SoundLine(line)});
        }
    }

    // The server hangs and a preview is asked for again and again, as the footer's "try
    // again in a moment" says, or when other programs already wait on the server: every ask
    // says the server does not answer (never that there is no sound output), and once the
    // server answers again, previews play.
    void askedAgainWhileTheServerHangs_data()
    {
        QTest::addColumn<int>("othersWaiting");
        // The first ask of the process: no connection of the previews' own is there yet.
        QTest::newRow("six other programs already waiting") << 6;
        QTest::newRow("ten asks, each after the last one's answer") << 0;
    }
    void askedAgainWhileTheServerHangs()
    {
        QFETCH(int, othersWaiting);
        GuruViewFixture f;
        std::unique_ptr<GuruDiscoverView> view;
        QList<std::pair<QString, QString>> clips;
        startPreviews(f, view, clips);
        if (QTest::currentTestFailed())
            return;
        PreviewPlayer &preview = *view->preview();
        const int pausesBefore = f.h.recorder->count(pauseMark);
        QSignalSpy said(&preview, &PreviewPlayer::couldNotPlay);
        QVERIFY(m_sound.freeze());
        const auto thaw = qScopeGuard([this] { m_sound.thaw(); });
        WaitingPrograms others;
        QVERIFY2(others.connect(m_sound.socket(), othersWaiting), "the other programs wait on the server");
        const auto bound = qScopeGuard([] { PreviewSound::setServerBound(PreviewSound::serverBound); });

        for (int ask = 1; ask <= 10; ++ask) {
            preview.toggle(clips.at(ask % 2).first, clips.at(ask % 2).second);
            if (ask == 1 && othersWaiting == 0) {
                // A quit now tells what it would wait on: the previews' own ask, not Qt's output.
                QVERIFY(waitReal(f, [] { return PreviewSound::soundThreadWaitsOn() == PreviewSound::Waiting::serverAnswer; }));
                const qsizetype toldBefore = linesWith(u"Quitting while"_s).size();
                QVERIFY(!PreviewPlayer::endClipsBeforeExit(QDeadlineTimer(0)));
                QCOMPARE(linesWith(u"Quitting while"_s).mid(toldBefore),
                         QStringList{u"Quitting while a Guru preview still waits for the sound server's answer"_s});
            }
            QVERIFY2(waitReal(f, [&] { return said.size() == ask; }, 20000), qPrintable(u"ask %1"_s.arg(ask)));
            QVERIFY2(said.last().at(0).toString() == PreviewPlayer::noAnswerText(),
                     qPrintable(u"ask %1: %2"_s.arg(ask).arg(said.last().at(0).toString())));
            QVERIFY(!PreviewPlayer::isSoundOff());
            // The asks after the first wait less long on the server here than in the app.
            PreviewSound::setServerBound(std::chrono::milliseconds(600));
        }
        QCOMPARE(f.h.recorder->count(pauseMark), pausesBefore);
        QCOMPARE(musicState(f), PlayerState::Playing);

        PreviewSound::setServerBound(PreviewSound::serverBound);
        QVERIFY(m_sound.thaw());
        preview.toggle(clips.at(0).first, clips.at(0).second);
        QVERIFY2(waitReal(f, [&] {
            return preview.playingID() == clips.at(0).first && preview.playbackState() == u"playing"_s
                && preview.position() > 0;
        }), qPrintable(preview.playbackState()));
        QCOMPARE(musicState(f), PlayerState::Paused);
        preview.stop();
        QVERIFY(waitReal(f, [&] { return musicState(f) == PlayerState::Playing; }));
    }

    // The server hangs (it takes connections and answers nothing), before the view's first
    // preview or under a preview playing.
    // A preview asked then is not played: the window answers all along, Music plays (handed
    // back when the preview before had paused it), and the window says why. Once the server
    // answers again, previews play. A preview playing when the server hangs, with nothing
    // asked after it, ends as well once its sound stops moving, well before the clip's end.
    void aServerThatHangs_data()
    {
        QTest::addColumn<bool>("underAPreview");
        QTest::addColumn<bool>("askAnother");
        QTest::newRow("before the first preview") << false << true;
        QTest::newRow("under a preview playing") << true << true;
        QTest::newRow("under a preview playing, nothing asked") << true << false;
    }
    void aServerThatHangs()
    {
        QFETCH(bool, underAPreview);
        QFETCH(bool, askAnother);
        GuruViewFixture f;
        std::unique_ptr<GuruDiscoverView> view;
        QList<std::pair<QString, QString>> clips;
        startPreviews(f, view, clips);
        if (QTest::currentTestFailed())
            return;
        PreviewPlayer &preview = *view->preview();
        QCOMPARE(musicState(f), PlayerState::Playing);
        const auto plays = [&](const QString &id) {
            return preview.playingID() == id && preview.playbackState() == u"playing"_s && preview.position() > 0;
        };
        if (underAPreview) {
            preview.toggle(clips.at(1).first, clips.at(1).second);
            QVERIFY2(waitReal(f, [&] { return plays(clips.at(1).first); }), qPrintable(preview.playbackState()));
            QCOMPARE(musicState(f), PlayerState::Paused);
        }
        const int pausesBefore = f.h.recorder->count(pauseMark);
        QSignalSpy said(&preview, &PreviewPlayer::couldNotPlay);

        const qsizetype toldBefore = linesWith(u"The sound server does not answer"_s).size();
        QVERIFY(m_sound.freeze());
        const auto thaw = qScopeGuard([this] { m_sound.thaw(); });
        const Lateness late;
        if (askAnother) {
            preview.toggle(clips.at(0).first, clips.at(0).second);
            QVERIFY(waitReal(f, [&] { return said.size() == 1; }, 20000));
            QVERIFY(waitReal(f, [&] { return musicState(f) == PlayerState::Playing; }));
        } else {
            // Handed back within the bound of a sound that stands still, and a moment.
            const int bound = PreviewPlayer::soundStallMs + 3000;
            QVERIFY2(waitReal(f, [&] { return said.size() == 1 && musicState(f) == PlayerState::Playing; }, bound),
                     qPrintable(u"after %1 ms: %2 said, the preview %3"_s.arg(bound).arg(said.size()).arg(preview.playbackState())));
            QCOMPARE(preview.playbackState(), u"stopped"_s);
        }
        QVERIFY2(late.worstMs() <= 500, qPrintable(u"the GUI thread stood still for %1 ms"_s.arg(late.worstMs())));
        QCOMPARE(said.at(0).at(0).toString(), PreviewPlayer::noAnswerText());
        QCOMPARE(view->message(), u"Couldn't play the preview"_s);
        QCOMPARE(view->messageDetail(), PreviewPlayer::noAnswerText());
        QCOMPARE(view->footerStatus().value(u"kind"_s).toString(), u"error"_s);
        QCOMPARE(view->footerMode(), u"message"_s);
        QCOMPARE(preview.playingID(), QString());
        QVERIFY(!PreviewPlayer::isSoundOff());
        QCOMPARE(f.h.recorder->count(pauseMark), pausesBefore);
        QCOMPARE(linesWith(u"The sound server does not answer"_s).size(), toldBefore + 1);

        QVERIFY(m_sound.thaw());
        preview.toggle(clips.at(0).first, clips.at(0).second);
        QVERIFY2(waitReal(f, [&] { return plays(clips.at(0).first); }), qPrintable(preview.playbackState()));
        QCOMPARE(musicState(f), PlayerState::Paused);
        preview.stop();
        QVERIFY(waitReal(f, [&] { return musicState(f) == PlayerState::Playing; }));
    }

    // The server ends under a preview: the preview stops, Music plays again and the window
    // says why. A preview asked afterwards leaves Music playing and says it again; no
    // preview plays for the rest of the run. The log has the app's one line about it and
    // none of Qt's.
    void theServerEnds()
    {
        GuruViewFixture f;
        QVERIFY(f.discover());
        const auto view = f.view();
        PreviewPlayer &preview = *view->preview();
        const auto clips = previews(f);
        f.h.play(0);
        preview.toggle(clips.at(0).first, clips.at(0).second);
        QVERIFY(waitReal(f, [&] { return preview.playbackState() == u"playing"_s && preview.position() > 0; }));
        QCOMPARE(musicState(f), PlayerState::Paused);
        QSignalSpy said(&preview, &PreviewPlayer::couldNotPlay);
        QSignalSpy off(&preview, &PreviewPlayer::soundOffChanged);

        m_sound.process.terminate();
        QVERIFY(m_sound.process.waitForFinished(30000));
        QVERIFY(waitReal(f, [&] { return said.size() == 1; }, 30000));
        QCOMPARE(said.at(0).at(0).toString(), PreviewPlayer::noSoundText());
        QCOMPARE(view->message(), u"Couldn't play the preview"_s);
        QCOMPARE(view->messageDetail(), PreviewPlayer::noSoundText());
        QVERIFY(PreviewPlayer::isSoundOff());
        QCOMPARE(off.size(), 1);
        QCOMPARE(preview.playingID(), QString());
        QVERIFY(waitReal(f, [&] { return musicState(f) == PlayerState::Playing; }));

        // Dismissed, and asked again: said again, Music left alone.
        view->dismissMessage();
        const int pausesBefore = f.h.recorder->count(pauseMark);
        preview.toggle(clips.at(1).first, clips.at(1).second);
        QVERIFY(waitReal(f, [&] { return said.size() == 2; }));
        QCOMPARE(view->messageDetail(), PreviewPlayer::noSoundText());
        QCOMPARE(preview.playingID(), QString());
        f.h.settle();
        QCOMPARE(f.h.recorder->count(pauseMark), pausesBefore);
        QCOMPARE(musicState(f), PlayerState::Playing);

        const QStringList gone = linesWith(u"The sound server went away: Guru previews play no sound until Tavorin starts again"_s);
        QCOMPARE(gone.size(), 1);
        QStringList qts;
        for (const QString &text : {u"PulseAudio"_s, u"pa_stream"_s, u"Stream error"_s, u"Connection"_s})
            qts += linesWith(text);
        QVERIFY2(qts.isEmpty(), qPrintable(qts.join(u'\n')));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    int result = 0;
    {
        TestPreviewNoSound test;
        result = QTest::qExec(&test, argc, argv);
    }
    // As the app ends: once the sound server went away under Qt's sound output, Qt's
    // teardown of that output never ends.
    if (!PreviewPlayer::endClipsBeforeExit(QDeadlineTimer(5000))) {
        // Without the static destructors: the program's folder goes here.
        FeatureUsage::shared().waitForWrites();
        QDir(ProgramFolder::get().path()).removeRecursively();
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}

#include "tst_previewnosound.moc"
