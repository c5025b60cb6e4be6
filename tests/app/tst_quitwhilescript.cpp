// Quitting the real tavorin program while a player script runs: the program runs under
// Xvfb on the private session bus, and this test stands in for the player there, holding
// the first script's reply. Ctrl+Q quits; the process must be gone within the bound, both
// when the script ends soon after the quit and when it never ends.
#include "standinbus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Room for a quit on a busy machine (see tests/CMakeLists.txt); a quit that hangs on the
// held script is still running after it.
constexpr qint64 quitBoundMs = TAVORIN_QUIT_BOUND_MS;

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

int runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished();
        return -1;
    }
    return tool.exitCode();
}

} // namespace

class TestQuitWhileScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under Xvfb");
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs on the private session bus");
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
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.path());
        // Each message says its type, so a warning at quit is told from the app's own notes.
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type}|%{category}: %{message}"));
        app.setProcessEnvironment(env);
        // No welcome sheet: the quit goes to the main window.
        QSettings(data.path() + QStringLiteral("/velstrad/Tavorin.conf"), QSettings::IniFormat)
            .setValue(QStringLiteral("welcomeShown"), true);
        QByteArray messages;
        QObject::connect(&app, &QProcess::readyReadStandardError, &app, [&] { messages += app.readAllStandardError(); });
        app.start(QStringLiteral(TAVORIN_PATH), {QStringLiteral("--standin"), QStringLiteral("/bin/false")});
        QVERIFY(app.waitForStarted());
        const auto stop = qScopeGuard([&app] {
            if (app.state() != QProcess::NotRunning) {
                app.kill();
                app.waitForFinished(5000);
            }
        });

        QTRY_VERIFY_WITH_TIMEOUT(player.received > 0, 30000);
        // The main window, ready for keys. The library read goes out while the window is
        // still being made, so the window may be found before it can take the focus: asked
        // again until it takes it. The held script's clock starts once the window is ready.
        const QStringList focus{QStringLiteral("search"),      QStringLiteral("--sync"),      QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"),      QStringLiteral("^Tavorin$"), QStringLiteral("windowfocus"),
                                QStringLiteral("--sync")};
        QTRY_COMPARE_WITH_TIMEOUT(runTool(QStringLiteral("xdotool"), focus), 0, 30000);
        QElapsedTimer sinceScript;
        sinceScript.start();
        while (sinceScript.elapsed() < quitAfterMs)
            QTest::qWait(10);
        QVERIFY2(player.held.size() == player.received, "every script so far is still running");
        QCOMPARE(runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+q")}), 0);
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
        messages += app.readAllStandardError();
        for (const QByteArray &line : messages.split('\n'))
            QVERIFY2(!line.startsWith("warning|"), line.constData());
    }
};

QTEST_GUILESS_MAIN(TestQuitWhileScript)
#include "tst_quitwhilescript.moc"
