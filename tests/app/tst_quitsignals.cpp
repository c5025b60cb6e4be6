// SIGTERM, SIGINT and SIGHUP sent to the real tavorin program (a logout, a service
// manager's stop, Ctrl+C in its terminal) take the quit that Ctrl+Q takes: a tag clicked
// just before is in Music or noted and told at the next start, Music paused for a Guru
// preview plays again, the data folder's lock is gone, the status is Ctrl+Q's, and no
// warning is said. So do the SIGTERM and SIGHUP a logout sends in one breath, a SIGTERM
// to the program's whole process group sent again while it quits, and a signal as the
// program starts, before its window. Signals while the quit runs join it; a second
// Ctrl+C, or a signal once the quit has had its time, ends the program at once. A signal
// the program was started with ignored (nohup, a background job of a script) stays
// ignored. And a quit while the player is slow blames no preview that never played.
// The sound server ending under a Guru preview freezes nothing: the user's stop, Ctrl+Q,
// SIGTERM and a logout still end the app within the quit's bound.
//
// The program runs under Xvfb on the private session bus, against the Music stand-in the
// first start starts (it outlives each program, as the player would) and, for the
// previews, the web stand-in's catalogue; the clicks and keys are real X input.
#include "../soundserver.h"
#include "programrun.h"
#include "standinbus.h"
#include "tagblock.h"

#include <QColor>
#include <QDir>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace programrun;

namespace {

// The vibe pills of the shown song in the main window at its full size (its first row):
// name and centre in the window.
struct VibePill
{
    const char *name;
    QPoint at;
};
constexpr VibePill vibePills[] = {{"Chill", {1147, 302}}, {"Energetic", {603, 302}}, {"Dark", {784, 302}},
                                  {"Easygoing", {863, 302}}};

// The app's line for a pill click (its tags category at debug level): name, song, mark.
const QRegularExpression pillClick(uR"re(com\.velstrad\.Tavorin\.Tags: Pill (.+) of song (\S+) marked "([+~]?)")re"_s);

struct PillClick
{
    QString name;
    QString songID;
    QString mark;
};

std::optional<PillClick> lastClick(const QByteArray &messages)
{
    std::optional<PillClick> found;
    for (const QByteArray &line : messages.split('\n')) {
        const QRegularExpressionMatch match = pillClick.match(QString::fromUtf8(line));
        if (match.hasMatch())
            found = PillClick{match.captured(1), match.captured(2), match.captured(3)};
    }
    return found;
}

// The mark of a tag in a Comments text's tag block ("[tags: +Pop; ~Synthpop;]").
QString markIn(const QString &comment, const QString &name)
{
    const QRegularExpressionMatch block = QRegularExpression(uR"(\[tags:([^\]]*)\])"_s).match(comment);
    if (!block.hasMatch())
        return {};
    for (QString entry : block.captured(1).split(u';')) {
        entry = entry.trimmed();
        if ((entry.startsWith(u'+') || entry.startsWith(u'~')) && entry.mid(1).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return entry.left(1);
    }
    return {};
}

std::optional<QString> commentInMusic(const QString &songID)
{
    return playerAnswer(u"tell application \"Music\" to return comment of (first track of library playlist 1 of source 1 "
                        "whose persistent ID is \"%1\")"_s.arg(songID));
}

// Whether a tag can be written into the song's Comments: a block broken by hand in Music
// (begun and never closed) takes none, and the app keeps the mark and says so at the quit.
bool takesTags(const QString &songID)
{
    const std::optional<QString> comment = commentInMusic(songID);
    return comment && TagBlock::write({}, *comment).has_value();
}

QString musicState()
{
    return playerAnswer(u"tell application \"Music\"\n    if player state is playing then return \"playing\"\n"
                        "    if player state is paused then return \"paused\"\n    return \"other\"\nend tell"_s)
        .value_or(u"unknown"_s);
}

const char *nameOf(int signo)
{
    return signo == SIGTERM ? "SIGTERM" : signo == SIGINT ? "SIGINT" : "SIGHUP";
}

// The Music stand-in's process, stopped (as a player that hangs) and let go again.
qint64 standInPid()
{
    return QDBusConnection::sessionBus().interface()->servicePid(StandInBus::serviceName).value();
}

// Whether the program said it quits on the signal, or on the second one sent with it (two
// signals pending at once come in the order of their numbers).
bool quitOnOneOf(const QByteArray &messages, int signo, int then)
{
    const auto quitOn = [&messages](int n) { return messages.contains(QByteArray(QByteArray("Quitting on ") + nameOf(n))); };
    return quitOn(signo) || (then && quitOn(then));
}

// Whether a process catches the signal, from the mask its status file shows.
bool catches(qint64 pid, int signo)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (signo - 1) & 1);
        }
    }
    return false;
}

// Whether a process has loaded the plugin of Qt's X11 platform: its application object is
// being made and is opening the display.
bool opensTheDisplay(qint64 pid)
{
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqxcb.so");
}

} // namespace

class TestQuitSignals : public ProgramTest
{
    Q_OBJECT

    QTemporaryDir m_webFolder;
    QProcess m_web;
    QString m_webBase;
    QString m_tokenFile;

    // The program on a folder of the test's own (data and preferences in it), with the
    // pills' clicks on its standard error and, once the web stand-in runs, its catalogue.
    struct App : LibraryProgram
    {
        App(const QString &folder, const QString &library, const QString &webBase, const QString &tokenFile)
            : LibraryProgram(folder + u"/data"_s, folder + u"/config"_s, library)
        {
            QProcessEnvironment env = process().processEnvironment();
            // The pills' clicks, and each step of a Guru preview.
            env.insert(u"QT_LOGGING_RULES"_s, u"com.velstrad.Tavorin.Tags.debug=true;com.velstrad.Tavorin.Preview.debug=true"_s);
            if (!webBase.isEmpty()) {
                env.insert(u"TAVORIN_WEB_BASE"_s, webBase);
                env.insert(u"TAVORIN_KEYRING_SERVICE_SUFFIX"_s, u"-quitsignals"_s);
                // The first start takes the catalogue's tokens into the keyring and removes
                // the file; later starts find them there.
                if (QFileInfo::exists(tokenFile))
                    env.insert(u"TAVORIN_DEMO_TOKEN_FILE"_s, tokenFile);
            }
            process().setProcessEnvironment(env);
        }
    };
    static QString lockOf(const QString &folder) { return folder + u"/data/Tavorin/tavorin.lock"_s; }
    static QVariant preference(const QString &folder, const QString &key)
    {
        return QSettings(folder + u"/config/velstrad/Tavorin.conf"_s, QSettings::IniFormat).value(key);
    }

    // The web stand-in on a free loopback port, its catalogue drawn from the player's
    // library, for Guru's previews.
    bool startWeb()
    {
        if (m_web.state() == QProcess::Running)
            return true;
        const QString portFile = m_webFolder.filePath(u"port"_s);
        m_tokenFile = m_webFolder.filePath(u"tokens"_s);
        QStringList arguments{u"--port-file"_s, portFile, u"--token-file"_s, m_tokenFile};
        if (QFile::exists(library()))
            arguments << u"--library"_s << library();
        m_web.start(QStringLiteral(WEB_STANDIN_PATH), arguments);
        if (!m_web.waitForStarted())
            return false;
        QByteArray port;
        (void)QTest::qWaitFor(
            [&] {
                QFile file(portFile);
                if (file.open(QIODevice::ReadOnly))
                    port = file.readAll().trimmed();
                return !port.isEmpty() && QFileInfo(m_tokenFile).size() > 0;
            },
            30000);
        if (port.isEmpty())
            return false;
        m_webBase = u"http://127.0.0.1:%1/"_s.arg(QString::fromLatin1(port));
        return true;
    }

    // Sends the signal, and `then` (when not 0) right after it: to the program alone in one
    // breath, as a logout sends SIGTERM and SIGHUP; or to its process group (the program
    // leads a group of its own then), the second once the quit is under way, as a session's
    // end signals the group and its cleanup signals it again. The second finds the program
    // gone when the quit was quicker.
    static void send(App &app, int signo, int then, bool toGroup)
    {
        const pid_t to = toGroup ? -pid_t(app.pid()) : pid_t(app.pid());
        QCOMPARE(::kill(to, signo), 0);
        if (!then)
            return;
        if (toGroup)
            (void)app.waitForMessage(QByteArray("Quitting on ") + nameOf(signo), int(quitBoundMs));
        QVERIFY(::kill(to, then) == 0 || errno == ESRCH);
    }

    // The program ends within the bound as Ctrl+Q ends it (status 0, not by a signal),
    // leaves no lock, hands Music back playing and prints no warning.
    static void seeItEndAsCtrlQEndsIt(App &app, const QString &folder, const QString &after, qint64 boundMs)
    {
        qint64 took = 0;
        const bool ended = app.endsWithin(boundMs, &took);
        if (!ended)
            qInfo().noquote() << app.whyStillRunning();
        QVERIFY2(ended, qPrintable(u"still running %1 ms after %2"_s.arg(took).arg(after)));
        if (!app.endedWith(0))
            qInfo().noquote() << "the program said:\n" << app.messages();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
        QVERIFY2(!QFile::exists(lockOf(folder)), "the lock is gone");
        QVERIFY2(musicState() == u"playing"_s, app.messages().constData());
        const QByteArrayList warnings = app.warnings();
        QVERIFY2(warnings.isEmpty(), warnings.join('\n').constData());
    }

    // Sends the signals as send() does, and sees the whole quit taken: the program ends
    // within the bound by its quit, as Ctrl+Q ends it, not by a signal; it says which signal
    // it quits on, and leaves no lock and no warning.
    static void sendAndSeeTheQuit(App &app, const QString &folder, int signo, int then, bool toGroup, qint64 boundMs)
    {
        send(app, signo, then, toGroup);
        if (QTest::currentTestFailed())
            return;
        qint64 took = 0;
        const bool ended = app.endsWithin(boundMs, &took);
        if (!ended)
            qInfo().noquote() << app.whyStillRunning();
        QVERIFY2(ended, qPrintable(u"still running %1 ms after %2"_s.arg(took).arg(QString::fromLatin1(nameOf(signo)))));
        if (!app.endedWith(0))
            qInfo().noquote() << "the program said:\n" << app.messages();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
        QVERIFY2(quitOnOneOf(app.messages(), signo, then), app.messages().constData());
        QVERIFY2(!QFile::exists(lockOf(folder)), "the lock is gone");
        const QByteArrayList warnings = app.warnings();
        QVERIFY2(warnings.isEmpty(), warnings.join('\n').constData());
    }

    // Clicks vibe pills of the shown song until the app records a mark; the click. The
    // pills come once the playing song's details are read, later on a busy machine.
    static std::optional<PillClick> clickAPill(App &app, WId main)
    {
        // The demo library holds a few songs whose Comments a hand broke in Music: Music
        // moves on past them, so the click goes to a song that can take its tag.
        QStringList passed;
        for (QString playing = playingSong(); !playing.isEmpty() && !takesTags(playing) && passed.size() < 10;
             playing = playingSong()) {
            passed << playing;
            if (!playerRuns(u"tell application \"Music\" to next track"_s)
                || !QTest::qWaitFor([&] { return playingSong() != playing; }, showTimeoutMs))
                return std::nullopt;
            // The window shows the song Music now plays before the pill is clicked.
            QTest::qWait(1500);
        }
        QElapsedTimer trying;
        trying.start();
        while (trying.elapsed() < showTimeoutMs) {
            // Where the window is now: on a busy machine the window manager may still move it
            // after it was first seen.
            const std::optional<QRect> frame = geometryOf(main);
            if (!frame)
                return std::nullopt;
            // Half a row up or down too: what the card shows above the pills can move them,
            // and any pill marked will do.
            for (const int dy : {0, -19, 19}) {
                for (const VibePill &pill : vibePills) {
                    const qsizetype before = app.messages().size();
                    click(frame->topLeft() + pill.at + QPoint(0, dy));
                    if (QTest::qWaitFor([&] { return lastClick(app.messages().mid(before)).has_value(); }, 3000)) {
                        const std::optional<PillClick> clicked = lastClick(app.messages().mid(before));
                        if (passed.contains(clicked->songID))
                            qInfo().noquote() << "the click marked a tag of" << clicked->songID
                                              << "whose Comments takes none, before the window showed the next song";
                        return clicked;
                    }
                }
            }
        }
        savePicture(main, u"TAVORIN_QUIT_PICTURES"_s, u"no-pill-marked"_s);
        return std::nullopt;
    }

    // Whether a card's cover, whose middle is at `middle` on the screen, shows its round
    // button: the white play triangle (on hover, for a song with a preview) or stop square
    // (while its preview plays). Before the results are in, the cover is not drawn there.
    static bool coverButtonShown(const QPoint &centre)
    {
        const QImage middle = grab(QRect(centre.x() - 12, centre.y() - 12, 24, 24));
        for (int y = 0; y < middle.height(); ++y) {
            for (int x = 0; x < middle.width(); ++x) {
                const QColor colour = middle.pixelColor(x, y);
                if (std::min({colour.red(), colour.green(), colour.blue()}) > 230)
                    return true;
            }
        }
        return false;
    }

    // Guru Discover open as a grid of cards with results, and the first preview of the first
    // row's cards playing (the results follow the song Music plays, and a song without a
    // preview shows no button): Music, playing before, is paused for it, and the app says the clip plays.
    // Whether that came; `cover` is where the card's button is. The button the cover shows
    // on hover is clicked once it is seen, and the click is taken when the app says a
    // preview was asked for; then the clip's own state is waited for, however long the
    // machine takes, and the button is never clicked again (a second click stops the
    // preview). A busy machine may miss the click on Discover, or move the results under
    // the pointer: Discover is asked once more when no result came for a long while, and a
    // click the app did not take is made again.
    //
    // Until `asked`, it returns once the app has taken the click, without waiting for the
    // clip. Without `discoverFirst`, the results are those on show (Discover is asked only
    // when no button came for a long while). The cover of a preview already playing (its
    // stop button shown without the pointer) is passed over.
    enum class Until { playing, asked };
    // The app started on the test's own sound server, its main window on screen with the
    // keys, Feeding, and Music playing whatever a row before left.
    static void startFeedingOn(App &app, const SoundServer &sound, WId &main)
    {
        QProcessEnvironment env = app.process().processEnvironment();
        env.insert(u"PULSE_SERVER"_s, sound.address());
        app.process().setProcessEnvironment(env);
        QVERIFY(app.start());
        main = app.window();
        QVERIFY2(main, "the main window is on screen with the keys");
        QVERIFY2(startFeeding(main), "Feeding: a song plays");
        if (musicState() != u"playing"_s)
            QVERIFY(playerRuns(u"tell application \"Music\" to play"_s));
        QVERIFY(QTest::qWaitFor([] { return musicState() == u"playing"_s; }, showTimeoutMs));
    }

    static bool playAPreview(App &app, WId main, QPoint *cover = nullptr, Until until = Until::playing,
                             bool discoverFirst = true)
    {
        focus(main);
        keys({u"ctrl+g"_s});
        QList<WId> guru;
        if (!QTest::qWaitFor([&] { return !(guru = windowsOf(app.pid(), u"^Guru Discover$"_s)).isEmpty(); }, showTimeoutMs))
            return false;
        // Where the window is now, read again before each use: on a busy machine the window
        // manager may still place it after it was first seen.
        std::optional<QRect> frame = geometryOf(guru.first());
        if (!frame)
            return false;
        const auto discover = [&] {
            focus(guru.first());
            if (const std::optional<QRect> now = geometryOf(guru.first()))
                frame = now;
            // The grid pill at the window's top right, then Discover under the seed's title.
            click(QPoint(frame->right() + 1 - 43, frame->y() + 76));
            QTest::qWait(500);
            click(QPoint(frame->x() + 247, frame->y() + 182));
        };
        // The covers' middles in the grid's first row.
        const auto coversNow = [&] {
            if (const std::optional<QRect> now = geometryOf(guru.first()))
                frame = now;
            QList<QPoint> covers;
            for (int x = 119; x + 81 < frame->width(); x += 200)
                covers.append(QPoint(frame->x() + x, frame->y() + 313));
            return covers;
        };
        const auto hover = [](const QPoint &at) {
            xdotool({u"mousemove"_s, u"--sync"_s, QString::number(at.x()), QString::number(at.y())});
        };
        const auto said = [&app](qsizetype from, const QRegularExpression &line) {
            return line.match(QString::fromUtf8(app.messages().mid(from))).hasMatch();
        };
        const QRegularExpression asked(uR"(\|com\.velstrad\.Tavorin\.Preview: Preview of (\S+) asked)"_s);
        if (discoverFirst)
            discover();
        QElapsedTimer waiting;
        waiting.start();
        qint64 nextAsk = 60000;
        qint64 nextReport = 30000;
        while (waiting.elapsed() < 2 * qint64(startTimeoutMs)) {
            if (waiting.elapsed() > nextAsk) {
                nextAsk += 60000;
                // Nothing found like the seed (a song the catalogue does not have): as a person
                // would, Music goes on to another song, and Discover from playing (in Guru's top
                // bar, once the song playing is not the seed) asks about that one.
                focus(main);
                keys({u"ctrl+alt+n"_s});
                QTest::qWait(1500);
                focus(guru.first());
                if (const std::optional<QRect> now = geometryOf(guru.first()))
                    frame = now;
                click(QPoint(frame->x() + 389, frame->y() + 26));
                QTest::qWait(1000);
                discover();
            }
            // The button shows when the pointer comes onto the cover, not before.
            std::optional<QPoint> button;
            const QList<QPoint> covers = coversNow();
            for (const QPoint &at : covers) {
                hover(at + QPoint(0, 207));
                if (coverButtonShown(at))
                    continue;
                hover(at);
                if (QTest::qWaitFor([&] { return coverButtonShown(at); }, 2000)) {
                    button = at;
                    break;
                }
            }
            if (!button) {
                if (waiting.elapsed() > nextReport) {
                    nextReport += 60000;
                    QStringList seen;
                    for (const QPoint &at : covers)
                        seen.append(grab(QRect(at, QSize(1, 1))).pixelColor(0, 0).name());
                    qInfo().noquote() << u"after %1 ms no cover shows its button; Guru at %2,%3 %4x%5; the covers' middles show %6; the app said last: %7"_s.arg(
                        QString::number(waiting.elapsed()), QString::number(frame->x()), QString::number(frame->y()),
                        QString::number(frame->width()), QString::number(frame->height()), seen.join(u' '),
                        QString::fromUtf8(app.messages()).right(600));
                }
                continue;
            }
            if (cover)
                *cover = *button;
            const qsizetype before = app.messages().size();
            xdotool({u"click"_s, u"1"_s});
            if (!QTest::qWaitFor([&] { return said(before, asked) || app.process().state() != QProcess::Running; },
                                 showTimeoutMs)) {
                qInfo().noquote() << u"the cover's button was clicked after %1 ms and no preview was asked for"_s.arg(
                    waiting.elapsed());
                continue;
            }
            if (until == Until::asked)
                return app.process().state() == QProcess::Running;
            const QString id = asked.match(QString::fromUtf8(app.messages().mid(before))).captured(1);
            const QRegularExpression plays(u"\\|com\\.velstrad\\.Tavorin\\.Preview: Preview of %1 playing"_s.arg(
                QRegularExpression::escape(id)));
            // A sound server slow to answer on a loaded machine: the footer says to try again
            // in a moment, and a person does.
            const QRegularExpression noAnswer(uR"(\|com\.velstrad\.Tavorin\.Preview: The sound server does not answer)"_s);
            if (QTest::qWaitFor([&] { return (said(before, plays) && musicState() == u"paused"_s) || said(before, noAnswer); },
                                startTimeoutMs)
                && !said(before, noAnswer))
                return true;
            qInfo().noquote() << u"the preview of %1 was asked for and has not played; Music is %2; the app said: %3"_s.arg(
                id, musicState(), QString::fromUtf8(app.messages().mid(before)).right(2000));
            if (said(before, noAnswer))
                continue;
            break;
        }
        savePicture(guru.first(), u"SCREENSHOT_DIR"_s, u"quitsignals-no-preview"_s);
        return false;
    }

private slots:
    void cleanupTestCase()
    {
        if (m_web.state() != QProcess::NotRunning) {
            m_web.terminate();
            if (!m_web.waitForFinished(10000)) {
                m_web.kill();
                m_web.waitForFinished();
            }
        }
        QVERIFY(stopStandIn());
    }

    void aSignalTakesTheQuit_data()
    {
        QTest::addColumn<int>("signo");
        QTest::addColumn<int>("then");
        QTest::addColumn<bool>("toGroup");
        QTest::addColumn<QString>("situation");
        for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
            QTest::addRow("%s, idle", nameOf(signo)) << signo << 0 << false << u"idle"_s;
            QTest::addRow("%s, 0.3 s after a tag click", nameOf(signo)) << signo << 0 << false << u"tag"_s;
            QTest::addRow("%s, a Guru preview playing", nameOf(signo)) << signo << 0 << false << u"preview"_s;
        }
        // A logout: SIGTERM and at once SIGHUP. A session's end: SIGTERM to the whole
        // process group, and again while the app quits, as the session's cleanup signals
        // the group.
        for (const QString &situation : {u"tag"_s, u"preview"_s}) {
            const char *when = situation == u"tag"_s ? "0.3 s after a tag click" : "a Guru preview playing";
            QTest::addRow("SIGTERM+SIGHUP, %s", when) << int(SIGTERM) << int(SIGHUP) << false << situation;
            QTest::addRow("SIGTERM to the group, again while quitting, %s", when) << int(SIGTERM) << int(SIGTERM) << true << situation;
        }
    }
    void aSignalTakesTheQuit()
    {
        QFETCH(int, signo);
        QFETCH(int, then);
        QFETCH(bool, toGroup);
        QFETCH(QString, situation);
        if (situation == u"preview"_s)
            QVERIFY2(startWeb(), "the web stand-in runs");
        QTemporaryDir folder;
        Program::skipWelcome(folder.filePath(u"config"_s));
        App app(folder.path(), library(), m_webBase, m_tokenFile);
        if (toGroup)
            app.process().setChildProcessModifier([] { ::setpgid(0, 0); });
        QVERIFY(app.start());
        const WId main = app.window();
        QVERIFY2(main, "the main window is on screen with the keys");
        QVERIFY2(QFile::exists(lockOf(folder.path())), "the data folder is locked while the program runs");

        std::optional<PillClick> clicked;
        if (situation == u"idle"_s) {
            const std::optional<QRect> frame = geometryOf(main);
            QVERIFY(frame);
            QVERIFY(QTest::qWaitFor([&] { return startPill(*frame).has_value(); }, startTimeoutMs));
        } else {
            QVERIFY2(startFeeding(main), "Feeding: a song plays");
            if (situation == u"tag"_s) {
                QVERIFY(focus(main));
                clicked = clickAPill(app, main);
                QVERIFY2(clicked, "a pill click marked a tag");
                QTest::qWait(300);
            } else {
                QCOMPARE(musicState(), u"playing"_s);
                QVERIFY2(playAPreview(app, main), "a Guru preview plays, Music paused for it");
            }
        }

        sendAndSeeTheQuit(app, folder.path(), signo, then, toGroup, quitBoundMs);
        if (QTest::currentTestFailed())
            return;

        if (situation == u"preview"_s) {
            QCOMPARE(musicState(), u"playing"_s);
        } else if (situation == u"tag"_s) {
            const std::optional<QString> comment = commentInMusic(clicked->songID);
            QVERIFY(comment);
            if (markIn(*comment, clicked->name) == clicked->mark)
                return;
            // Not in Music: noted at the quit, and the next start takes the note up.
            QVERIFY2(preference(folder.path(), u"tagsUnsavedAtQuit"_s).isValid(),
                     qPrintable(u"%1 marked \"%2\" on %3 is neither in Music (%4) nor noted"_s.arg(
                         clicked->name, clicked->mark, clicked->songID, *comment)));
            App next(folder.path(), library(), m_webBase, m_tokenFile);
            QVERIFY(next.start());
            QVERIFY(next.window());
            QVERIFY2(QTest::qWaitFor([&] { return !preference(folder.path(), u"tagsUnsavedAtQuit"_s).isValid(); },
                                     startTimeoutMs),
                     "the next start takes up the note");
            QCOMPARE(::kill(pid_t(next.pid()), SIGTERM), 0);
            QVERIFY(next.endsWithin(quitBoundMs));
        }
    }

    // The sound server ends under a Guru preview (a user restarts it, or a logout ends it
    // with the app): the preview stops, Music plays again, and the app stays responsive. A
    // click on the cover afterwards leaves Music playing and the window still takes Ctrl+Q;
    // the quit by Ctrl+Q, by SIGTERM and by a logout (SIGTERM, then SIGHUP, to the whole
    // session, the sound server in it) ends within its bound, with Ctrl+Q's status, the
    // lock gone, Music playing, no warning, and one line of the app's about the sound.
    void theSoundServerEndsDuringAPreview_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addRow("the cover clicked again, then Ctrl+Q") << u"click"_s;
        QTest::addRow("Ctrl+Q") << u"ctrl+q"_s;
        QTest::addRow("SIGTERM") << u"sigterm"_s;
        QTest::addRow("a logout: SIGTERM, then SIGHUP, to the session") << u"logout"_s;
    }
    void theSoundServerEndsDuringAPreview()
    {
        QFETCH(QString, then);
        const bool logout = then == u"logout"_s;
        QVERIFY2(startWeb(), "the web stand-in runs");
        QTemporaryDir folder;
        SoundServer sound;
        QVERIFY2(sound.start(folder.filePath(u"sound"_s)), "a sound server of the test's own runs");
        const pid_t session = sound.pid();
        Program::skipWelcome(folder.filePath(u"config"_s));
        App app(folder.path(), library(), m_webBase, m_tokenFile);
        if (logout)
            app.process().setChildProcessModifier([session] { ::setpgid(0, session); });
        WId main = 0;
        startFeedingOn(app, sound, main);
        if (QTest::currentTestFailed())
            return;
        QPoint cover;
        QVERIFY2(playAPreview(app, main, &cover), "a Guru preview plays, Music paused for it");

        const QByteArray gone = "The sound server went away";
        if (!logout) {
            QCOMPARE(::kill(session, SIGTERM), 0);
            QVERIFY2(sound.process.waitForFinished(30000), "the sound server ended");
            // The app says so once it has noticed; what follows is checked either way.
            (void)app.waitForMessage(gone, 30000);
        }
        QString action = then;
        if (then == u"click"_s) {
            QVERIFY2(QTest::qWaitFor([] { return musicState() == u"playing"_s; }, showTimeoutMs), "Music plays again");
            // The card's button shows on hover; a preview asked now cannot be heard.
            const qsizetype before = app.messages().size();
            xdotool({u"mousemove"_s, u"--sync"_s, QString::number(cover.x()), QString::number(cover.y() + 200)});
            xdotool({u"mousemove"_s, u"--sync"_s, QString::number(cover.x()), QString::number(cover.y())});
            xdotool({u"click"_s, u"1"_s});
            QVERIFY2(QTest::qWaitFor([&] { return app.messages().mid(before).contains("cannot play"); }, showTimeoutMs),
                     app.messages().mid(before).constData());
            QCOMPARE(musicState(), u"playing"_s);
            // The footer says why; the cover under the pointer shows a silenced speaker.
            if (const QList<WId> guru = windowsOf(app.pid(), u"^Guru Discover$"_s); !guru.isEmpty())
                savePicture(guru.first(), u"SCREENSHOT_DIR"_s, u"quitsignals-no-sound"_s);
            action = u"ctrl+q"_s;
        }
        if (action == u"ctrl+q"_s) {
            // Pressed in the main window when it takes the focus, else in the window that
            // has it (Guru's): the key quits from every window of the app.
            if (!focus(main))
                qInfo("the main window did not take the focus: Ctrl+Q goes to the window that has it");
            keys({u"ctrl+q"_s});
        } else if (action == u"sigterm"_s) {
            QCOMPARE(::kill(pid_t(app.pid()), SIGTERM), 0);
        } else {
            QCOMPARE(::kill(-session, SIGTERM), 0);
            (void)app.waitForMessage("Quitting on SIGTERM", int(quitBoundMs));
            QVERIFY(::kill(-session, SIGHUP) == 0 || errno == ESRCH);
        }
        seeItEndAsCtrlQEndsIt(app, folder.path(), action, quitBoundMs);
        if (QTest::currentTestFailed())
            return;
        const QByteArray said = app.messages();
        QVERIFY2(!said.contains("pa_stream"), said.constData());
        // Said once; a logout may end the app before it notices.
        QVERIFY2(logout ? said.count(gone) <= 1 : said.count(gone) == 1, said.constData());
    }

    // The sound server hangs (stopped: it keeps its connections and answers nothing), before
    // the first preview of the run or under a preview playing, and a card's play is clicked:
    // the window goes on answering (Next Song pressed a moment later moves Music at once),
    // the preview is not played, Music plays (handed back when a preview had paused it), and
    // the app says once why. The quit by Ctrl+Q or SIGTERM then ends within its bound, with
    // Ctrl+Q's status, the lock gone, Music playing, no warning and none of Qt's lines.
    void aSoundServerThatHangs_data()
    {
        QTest::addColumn<bool>("underAPreview");
        QTest::addColumn<QString>("quit");
        for (const bool under : {false, true}) {
            const char *when = under ? "under a preview" : "before the first preview";
            QTest::addRow("%s, Ctrl+Q", when) << under << u"ctrl+q"_s;
            QTest::addRow("%s, SIGTERM", when) << under << u"sigterm"_s;
        }
    }
    void aSoundServerThatHangs()
    {
        QFETCH(bool, underAPreview);
        QFETCH(QString, quit);
        QVERIFY2(startWeb(), "the web stand-in runs");
        QTemporaryDir folder;
        SoundServer sound;
        QVERIFY2(sound.start(folder.filePath(u"sound"_s)), "a sound server of the test's own runs");
        Program::skipWelcome(folder.filePath(u"config"_s));
        App app(folder.path(), library(), m_webBase, m_tokenFile);
        WId main = 0;
        startFeedingOn(app, sound, main);
        if (QTest::currentTestFailed())
            return;
        if (underAPreview)
            QVERIFY2(playAPreview(app, main), "a Guru preview plays, Music paused for it");

        QVERIFY(sound.freeze());
        const qsizetype before = app.messages().size();
        QVERIFY2(playAPreview(app, main, nullptr, Until::asked, !underAPreview), "a card's play is clicked");
        // A moment later, while the sound server is asked: Next Song, in the main window.
        const std::optional<QString> song = playerAnswer(u"tell application \"Music\" to return persistent ID of current track"_s);
        QVERIFY(song);
        // The ask hangs a while before the key: the window has its chance to stop answering.
        QTest::qWait(1500);
        QVERIFY(focus(main));
        QElapsedTimer pressed;
        pressed.start();
        keys({u"ctrl+alt+n"_s});
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return playerAnswer(u"tell application \"Music\" to return persistent ID of current track"_s)
                             != song;
                     },
                     10000),
                 "Next Song was taken when pressed");
        qInfo("Next Song moved Music after %lld ms", pressed.elapsed());
        const QByteArray noAnswer = "The sound server does not answer";
        QVERIFY2(app.waitForMessage(noAnswer, 30000), app.messages().mid(before).constData());
        QVERIFY2(QTest::qWaitFor([] { return musicState() == u"playing"_s; }, showTimeoutMs), "Music plays");
        if (const QList<WId> guru = windowsOf(app.pid(), u"^Guru Discover$"_s); !guru.isEmpty())
            savePicture(guru.first(), u"SCREENSHOT_DIR"_s,
                        underAPreview ? u"quitsignals-hanging-sound-later"_s : u"quitsignals-hanging-sound-first"_s);

        if (quit == u"ctrl+q"_s) {
            if (!focus(main))
                qInfo("the main window did not take the focus: Ctrl+Q goes to the window that has it");
            keys({u"ctrl+q"_s});
        } else {
            QCOMPARE(::kill(pid_t(app.pid()), SIGTERM), 0);
        }
        seeItEndAsCtrlQEndsIt(app, folder.path(), quit, quitBoundMs);
        if (QTest::currentTestFailed())
            return;
        const QByteArray said = app.messages();
        for (const char *line : {"PulseAudioService", "pa_stream", "Connection failure", "Connection terminated"})
            QVERIFY2(!said.contains(line), said.constData());
        QVERIFY2(said.count(noAnswer) == 1, said.constData());
    }

    // Signals that come while the quit waits for a player that hangs join the quit: the
    // program ends by it, with Ctrl+Q's status and the tag it could not write noted. A second
    // SIGINT (Ctrl+C pressed again in the terminal), or any signal once the quit has had its
    // time, ends the program at once, with the status a shell gives a process the signal
    // ended.
    void aSignalWhileQuitting_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("late");
        QTest::addColumn<int>("status");
        QTest::addRow("SIGTERM again") << int(SIGTERM) << int(SIGTERM) << false << 0;
        QTest::addRow("SIGHUP after SIGTERM") << int(SIGTERM) << int(SIGHUP) << false << 0;
        QTest::addRow("SIGTERM after SIGHUP") << int(SIGHUP) << int(SIGTERM) << false << 0;
        QTest::addRow("SIGINT again") << int(SIGINT) << int(SIGINT) << false << 128 + SIGINT;
        QTest::addRow("SIGTERM once the quit had its time") << int(SIGTERM) << int(SIGTERM) << true << 128 + SIGTERM;
    }
    void aSignalWhileQuitting()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, late);
        QFETCH(int, status);
        QTemporaryDir folder;
        Program::skipWelcome(folder.filePath(u"config"_s));
        App app(folder.path(), library(), {}, {});
        QVERIFY(app.start());
        const WId main = app.window();
        QVERIFY(main);
        QVERIFY2(startFeeding(main), "Feeding: a song plays");
        QVERIFY(focus(main));
        QVERIFY2(clickAPill(app, main), "a pill click marked a tag");
        // The player hangs: the quit waits for it to write the tag.
        const pid_t player = pid_t(standInPid());
        QVERIFY(player > 0);
        QCOMPARE(::kill(player, SIGSTOP), 0);
        const auto resume = qScopeGuard([player] { ::kill(player, SIGCONT); });
        const pid_t pid = pid_t(app.pid());
        QCOMPARE(::kill(pid, first), 0);
        QVERIFY2(app.waitForMessage(QByteArray("Quitting on ") + nameOf(first), 30000), app.messages().constData());
        QVERIFY2(app.process().state() == QProcess::Running, "the quit still waits for the player");
        if (late) {
            // The program held still, its quit unfinished, for longer than any quit may take;
            // the signal waits for it to go on, and comes first then.
            QCOMPARE(::kill(pid, SIGSTOP), 0);
            QTest::qWait(int(quitBoundMs) + 1000);
            QCOMPARE(::kill(pid, second), 0);
            QCOMPARE(::kill(pid, SIGCONT), 0);
        } else {
            QCOMPARE(::kill(pid, second), 0);
        }
        QVERIFY(app.endsWithin(quitBoundMs));
        if (!app.endedWith(status))
            qInfo().noquote() << "the program said:\n" << app.messages();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), status);
        // The player still runs the tag's script: the quit ends the process without waiting
        // for it, the lock file left for the next start to take over.
        if (status == 0) {
            QVERIFY2(preference(folder.path(), u"tagsUnsavedAtQuit"_s).isValid(), "the tag the player did not take is noted");
            // The one warning is the tag's, which the player did not take.
            QByteArrayList warnings = app.warnings();
            warnings.removeIf([](const QByteArray &line) { return line.contains("Tags not saved at quit"); });
            QVERIFY2(warnings.isEmpty(), warnings.join('\n').constData());
        }
    }

    // A signal as the program starts, before its window: the moment it catches the signal,
    // or else as its application object opens the display. The quit is taken up once the
    // window is made, and is the whole quit.
    void aSignalAsTheProgramStarts_data()
    {
        QTest::addColumn<int>("signo");
        QTest::addColumn<int>("then");
        QTest::addRow("SIGTERM") << int(SIGTERM) << 0;
        QTest::addRow("SIGTERM+SIGHUP") << int(SIGTERM) << int(SIGHUP);
    }
    void aSignalAsTheProgramStarts()
    {
        QFETCH(int, signo);
        QFETCH(int, then);
        QTemporaryDir folder;
        Program::skipWelcome(folder.filePath(u"config"_s));
        App app(folder.path(), library(), {}, {});
        QVERIFY(app.start());
        const qint64 pid = app.pid();
        QElapsedTimer looking;
        looking.start();
        while (!catches(pid, signo) && !opensTheDisplay(pid) && app.process().state() == QProcess::Running
               && looking.elapsed() < startTimeoutMs) {
            ::usleep(200);
        }
        QVERIFY2(app.process().state() == QProcess::Running, app.messages().constData());
        // The quit waits for the window to be made, later on a busy machine.
        sendAndSeeTheQuit(app, folder.path(), signo, then, false, startTimeoutMs);
    }

    // Started with a signal ignored, as nohup starts a program (SIGHUP) and a script its
    // background jobs (SIGINT), the program leaves it ignored: the signal does nothing, and
    // the SIGTERM sent right after it is the one the program quits on.
    void anIgnoredSignalStaysIgnored_data()
    {
        QTest::addColumn<int>("signo");
        QTest::addRow("SIGHUP, as under nohup") << int(SIGHUP);
        QTest::addRow("SIGINT, as a script's background job") << int(SIGINT);
    }
    void anIgnoredSignalStaysIgnored()
    {
        QFETCH(int, signo);
        QTemporaryDir folder;
        Program::skipWelcome(folder.filePath(u"config"_s));
        App app(folder.path(), library(), {}, {});
        app.process().setChildProcessModifier([signo] { ::signal(signo, SIG_IGN); });
        QVERIFY(app.start());
        const WId main = app.window();
        QVERIFY2(main, "the main window is on screen with the keys");
        QCOMPARE(::kill(pid_t(app.pid()), signo), 0);
        QCOMPARE(::kill(pid_t(app.pid()), SIGTERM), 0);
        QVERIFY(app.endsWithin(quitBoundMs));
        if (!app.endedWith(0))
            qInfo().noquote() << "the program said:\n" << app.messages();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
        const QByteArray said = app.messages();
        QVERIFY2(!said.contains(QByteArray(QByteArray("Quitting on ") + nameOf(signo))), said.constData());
        QVERIFY2(said.contains("Quitting on SIGTERM"), said.constData());
        QVERIFY2(!QFile::exists(lockOf(folder.path())), "the lock is gone");
    }

    // Feeding, nothing else opened, the player hanging on Next Song's script, and Ctrl+Q: the
    // quit says the player still runs a script, and nothing about a Guru preview.
    void aSlowPlayerIsNoPreview()
    {
        QTemporaryDir folder;
        Program::skipWelcome(folder.filePath(u"config"_s));
        App app(folder.path(), library(), {}, {});
        QVERIFY(app.start());
        const WId main = app.window();
        QVERIFY(main);
        QVERIFY2(startFeeding(main), "Feeding: a song plays");
        const pid_t player = pid_t(standInPid());
        QVERIFY(player > 0);
        QCOMPARE(::kill(player, SIGSTOP), 0);
        const auto resume = qScopeGuard([player] { ::kill(player, SIGCONT); });
        // Next Song: a script the player does not answer. Ctrl+Q 2 s later.
        QVERIFY(focus(main));
        keys({u"ctrl+alt+n"_s});
        QTest::qWait(2000);
        keys({u"ctrl+q"_s});
        QVERIFY(app.endsWithin(quitBoundMs));
        const QByteArray said = app.messages();
        QVERIFY2(said.contains("a player script still runs"), said.constData());
        QVERIFY2(!said.contains("Guru preview"), said.constData());
    }
};

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "tst_quitsignals.moc"
