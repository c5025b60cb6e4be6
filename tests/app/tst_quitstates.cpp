// Quitting the real tavorin program as a person does, in each state it can be in: Feeding,
// right after Next Song (a player script and a new Up Next), with a sheet, a popover, a
// menu, the mini player or another window open. The program runs under Xvfb on the
// private session bus, against the Music stand-in it starts (one for the whole test, as a
// person's player outlives the app); the keys and
// clicks are real X input (xdotool). Every quit must end the process within the bound.
// Each state is quit TAVORIN_QUIT_REPEATS times (2 unless set; 20 finds a rare miss, and
// then needs QTEST_FUNCTION_TIMEOUT above the 15 minutes that ctest gives it).
//
// And a second start on the same data: it brings the running window forward and ends, or,
// when the running app does not answer, says why on standard error and in a window.
#include "programrun.h"

#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace programrun;

namespace {

// The program on a data folder of its own (data and preferences in it), against the
// player's library.
struct App : Program
{
    App(const QString &folder, const QString &library)
        : Program(folder + u"/data"_s, folder + u"/config"_s, {u"--library"_s, library})
    {
    }
    static void skipWelcome(const QString &folder) { Program::skipWelcome(folder + u"/config"_s); }
};

} // namespace

class TestQuitStates : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_playerFolder;
    QString m_library;
    int m_repeats = 2;

    // Waits until the app shows one more window than it did (a menu, a tool window).
    static bool anotherWindowShows(qint64 pid, int before, const QString &title)
    {
        return QTest::qWaitFor([&] { return windowsOf(pid, title).size() > before; }, showTimeoutMs);
    }
    // Waits until the screen's pixels in `area` differ from `before` (a popover or a menu
    // opened over them); a grab that failed on a busy machine is looked at again.
    static bool changes(const QRect &area, const QImage &before)
    {
        return QTest::qWaitFor(
            [&] {
                const QImage now = grab(area);
                return !now.isNull() && now != before;
            },
            showTimeoutMs);
    }

private slots:
    void initTestCase()
    {
        const QString problem = sessionProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        if (const int repeats = qEnvironmentVariableIntValue("TAVORIN_QUIT_REPEATS"); repeats > 0)
            m_repeats = repeats;
        // The player's library: the stand-in the first app starts makes its demo there.
        m_library = m_playerFolder.filePath(u"library.json"_s);
    }
    void cleanupTestCase()
    {
        // The stand-in outlives the app, as the player would: stopped here, and waited for,
        // since it saves its library on the way out.
        QVERIFY(stopStandIn());
    }

    void quitEndsTheProcess_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("Feeding") << u"feeding"_s;
        QTest::newRow("Next Song and quit at once, Feeding") << u"next while feeding"_s;
        QTest::newRow("Next Song and quit at once") << u"next"_s;
        QTest::newRow("the Welcome sheet open") << u"sheet"_s;
        QTest::newRow("the library search open") << u"popover"_s;
        QTest::newRow("a menu open") << u"menu"_s;
        QTest::newRow("the mini player open") << u"mini"_s;
        QTest::newRow("Settings open") << u"window"_s;
    }
    void quitEndsTheProcess()
    {
        QFETCH(QString, state);
        for (int run = 1; run <= m_repeats; ++run) {
            QTemporaryDir folder;
            if (state != u"sheet"_s)
                App::skipWelcome(folder.path());
            App app(folder.path(), m_library);
            QVERIFY(app.start());
            const WId main = app.window();
            QVERIFY2(main, "the main window is on screen with the keys");
            const std::optional<QRect> frame = geometryOf(main);
            QVERIFY(frame);

            QStringList quitKeys{u"ctrl+q"_s};
            int gapMs = 40;
            if (state == u"feeding"_s) {
                startFeeding(main);
            } else if (state == u"next while feeding"_s || state == u"next"_s) {
                if (state == u"next while feeding"_s)
                    startFeeding(main);
                else
                    QVERIFY(QTest::qWaitFor([&] { return startPill(*frame).has_value(); }, startTimeoutMs));
                // Next Song, and Quit a few milliseconds after it.
                quitKeys = {u"ctrl+alt+n"_s, u"ctrl+q"_s};
                gapMs = 1 + (run * 7) % 30;
            } else if (state == u"sheet"_s) {
                // The sheet comes over the window once the library is read, also where it
                // came before the window was first looked at.
                QVERIFY2(QTest::qWaitFor([&] { return welcomeShown(main); }, startTimeoutMs), "the Welcome sheet is up");
            } else if (state == u"popover"_s) {
                QVERIFY(QTest::qWaitFor([&] { return startPill(*frame).has_value(); }, startTimeoutMs));
                const QImage before = grab(*frame);
                QVERIFY(!before.isNull());
                keys({u"ctrl+f"_s});
                QVERIFY2(changes(*frame, before), "the library search opened");
            } else if (state == u"menu"_s) {
                QVERIFY(QTest::qWaitFor([&] { return startPill(*frame).has_value(); }, startTimeoutMs));
                // The menus' button: the header's last item, 24 px in from the right edge.
                // The menu opens below it, over the window's right part.
                const QRect below(frame->x() + frame->width() - 320, frame->y() + 60, 300, 200);
                const QImage before = grab(below);
                QVERIFY(!before.isNull());
                click(QPoint(frame->x() + frame->width() - 36, frame->y() + 26));
                QVERIFY2(changes(below, before), "the menu opened");
            } else if (state == u"mini"_s || state == u"window"_s) {
                const bool mini = state == u"mini"_s;
                const QString title = mini ? u"^Tavorin Mini Player$"_s : u"^Settings$"_s;
                QVERIFY(QTest::qWaitFor([&] { return startPill(*frame).has_value(); }, startTimeoutMs));
                keys({mini ? u"ctrl+alt+m"_s : u"ctrl+comma"_s});
                QVERIFY2(anotherWindowShows(app.pid(), 0, title), qPrintable(title));
            }

            if (state != u"menu"_s && state != u"mini"_s && state != u"window"_s)
                focus(main);
            keys(quitKeys, gapMs);
            qint64 took = 0;
            const bool ended = app.endsWithin(quitBoundMs, &took);
            if (!ended)
                qInfo().noquote() << "main window" << main << app.whyStillRunning();
            QVERIFY2(ended, qPrintable(u"run %1: still running %2 ms after the quit"_s.arg(run).arg(took)));
            if (app.process().exitStatus() != QProcess::NormalExit)
                qInfo().noquote() << "run" << run << "ended by a signal; the app said:\n" << app.messages();
            QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(app.process().exitCode(), 0);
            const QByteArrayList warnings = app.warnings();
            QVERIFY2(warnings.isEmpty(), warnings.join('\n').constData());
        }
    }

    void aSecondStartBringsTheRunningWindowForward()
    {
        QTemporaryDir folder;
        App::skipWelcome(folder.path());
        App first(folder.path(), m_library);
        QVERIFY(first.start());
        const WId main = first.window();
        QVERIFY(main);

        App second(folder.path(), m_library);
        QVERIFY(second.start());
        qint64 took = 0;
        QVERIFY2(second.endsWithin(20000, &took), "the second start ends");
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(second.messages().contains("already running"), second.messages().constData());
        QVERIFY2(second.messages().contains("brought forward"), second.messages().constData());
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    void aSecondStartSaysWhyWhenTheRunningAppDoesNotAnswer()
    {
        QTemporaryDir folder;
        App::skipWelcome(folder.path());
        App first(folder.path(), m_library);
        QVERIFY(first.start());
        QVERIFY(first.window());
        // The running app hangs.
        QCOMPARE(::kill(pid_t(first.pid()), SIGSTOP), 0);
        const auto resume = qScopeGuard([&first] { ::kill(pid_t(first.pid()), SIGCONT); });

        App second(folder.path(), m_library);
        QVERIFY(second.start());
        QList<WId> told;
        QVERIFY2(QTest::qWaitFor([&] { return !(told = windowsOf(second.pid(), u"^Tavorin$"_s)).isEmpty(); }, 30000),
                 "the second start shows why it ends");
        QByteArray messages;
        (void)QTest::qWaitFor([&] { return (messages = second.messages()).contains("Quit the running Tavorin"); }, 10000);
        QVERIFY2(messages.contains("already running") && messages.contains(QByteArray::number(first.pid())),
                 messages.constData());
        QVERIFY2(messages.contains("Quit the running Tavorin"), messages.constData());
        if (!qEnvironmentVariableIsEmpty("TAVORIN_QUIT_SCREENSHOT")) {
            if (const std::optional<QRect> frame = geometryOf(told.first()))
                grab(*frame).save(qEnvironmentVariable("TAVORIN_QUIT_SCREENSHOT"));
        }
        QCOMPARE(first.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestQuitStates)
#include "tst_quitstates.moc"
