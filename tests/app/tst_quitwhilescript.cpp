// Quitting the real tavorin program while a player script runs: the program runs under
// Xvfb on the private session bus, and this test stands in for the player there, holding
// the first script's reply. Ctrl+Q quits; the process must be gone within the bound, both
// when the script ends soon after the quit and when it never ends.
#include "programrun.h"
#include "standinbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace programrun;

namespace {

// The player's side of the bus: every script is held; the first until released, the
// others until the first one is answered.
class SlowPlayer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.velstrad.Tavorin.MusicStandIn")
public:
    QList<QDBusMessage> held;
    int received = 0;

    void answerAll()
    {
        for (const QDBusMessage &call : std::as_const(held)) {
            QDBusConnection::sessionBus().send(call.createErrorReply(
                StandInBus::scriptErrorName, StandInBus::encodeScriptError({-1728, QStringLiteral("Can't get that.")})));
        }
        held.clear();
    }

public slots:
    QByteArray RunScript(const QString &source, const QDBusMessage &message)
    {
        Q_UNUSED(source);
        ++received;
        message.setDelayedReply(true);
        held.append(message);
        return {};
    }
};

} // namespace

class TestQuitWhileScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString problem = sessionProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void quitEndsTheProcessWithinTheBound_data()
    {
        QTest::addColumn<int>("quitAfterMs"); // after the script reached the player
        QTest::addColumn<int>("scriptMs");    // how long the script runs; -1: never ends
        QTest::newRow("quit at once, script ends after 1.2 s") << 50 << 1200;
        QTest::newRow("quit after 0.4 s, script ends after 1.2 s") << 400 << 1200;
        QTest::newRow("quit after 1 s, script ends after 1.2 s") << 1000 << 1200;
        QTest::newRow("quit, script never ends") << 300 << -1;
    }
    void quitEndsTheProcessWithinTheBound()
    {
        QFETCH(int, quitAfterMs);
        QFETCH(int, scriptMs);
        SlowPlayer player;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(StandInBus::objectPath, &player, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(StandInBus::serviceName));
        const auto unregister = qScopeGuard([&bus] {
            bus.unregisterService(StandInBus::serviceName);
            bus.unregisterObject(StandInBus::objectPath);
        });

        QTemporaryDir data;
        // No welcome sheet: the quit goes to the main window. No player but this test.
        Program::skipWelcome(data.path());
        Program program(data.path(), data.path(), {QStringLiteral("--standin"), QStringLiteral("/bin/false")});
        QProcess &app = program.process();
        QVERIFY(program.start());

        QTRY_VERIFY_WITH_TIMEOUT(player.received > 0, startTimeoutMs);
        // The main window, ready for keys. The library read goes out while the window is
        // still being made; the held script's clock starts once the window has the keys.
        QVERIFY2(program.window(), "the main window is on screen with the keys");
        QElapsedTimer sinceScript;
        sinceScript.start();
        while (sinceScript.elapsed() < quitAfterMs)
            QTest::qWait(10);
        QVERIFY2(player.held.size() == player.received, "every script so far is still running");
        keys({QStringLiteral("ctrl+q")});
        QElapsedTimer sinceQuit;
        sinceQuit.start();
        bool answered = false;
        while (app.state() != QProcess::NotRunning && sinceQuit.elapsed() < quitBoundMs + 3000) {
            if (!answered && scriptMs >= 0 && sinceScript.elapsed() >= scriptMs) {
                player.answerAll();
                answered = true;
            }
            app.waitForFinished(10);
            QCoreApplication::processEvents();
        }
        const qint64 took = sinceQuit.elapsed();
        QVERIFY2(app.state() == QProcess::NotRunning, qPrintable(QStringLiteral("still running %1 ms after the quit").arg(took)));
        QVERIFY2(took <= quitBoundMs, qPrintable(QStringLiteral("ended %1 ms after the quit").arg(took)));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        player.answerAll();
        // A quit while a script runs is an ordinary quit: no warning. (The held scripts are
        // answered with an error, which the app logs as one, so errors are not counted here.)
        const QByteArrayList warnings = program.warnings(false);
        QVERIFY2(warnings.isEmpty(), warnings.join('\n').constData());
    }
};

QTEST_GUILESS_MAIN(TestQuitWhileScript)
#include "tst_quitwhilescript.moc"
