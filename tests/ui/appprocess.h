#pragma once

// What the window tests that run the whole app (or its windows under a window manager)
// share: the process set up as the app sets itself up, the app started against its own
// Music stand-in and stopped with it, and openbox with the state it holds of a window.

#include "appmodel.h"
#include "appshell.h"
#include "../bridge/processended.h"
#include "quickitems.h"
#include "startcontrol.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

inline const QString standInService = QStringLiteral("com.velstrad.Tavorin.MusicStandIn");

// How a test program sets up its process before the test runs.
struct AppTestProcess
{
    // Keeps this test's keyring entries apart from other tests' running beside it.
    const char *keyringSuffix = nullptr;
    // Keeps the application running when its last window closes (the app quits and starts
    // again within a run, or windows come and go between tests).
    bool keepRunningWithoutWindows = true;
};

// Runs the test with the app's settings and data (and the stand-in's demo library) in a
// folder of this run, and the application set up as the app sets itself up.
template<typename Test>
int runAppTest(int argc, char *argv[], const AppTestProcess &process = {})
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    if (process.keyringSuffix)
        qputenv("TAVORIN_KEYRING_SERVICE_SUFFIX", process.keyringSuffix);
    return runWindowTest<Test>(argc, argv, QStringLiteral("Tavorin"), process.keepRunningWithoutWindows);
}

// The private session bus is there and no stand-in runs yet: the test starts its own.
inline void verifySessionWithoutStandIn()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the private session bus (scripts/with-session)");
    QVERIFY2(!QDBusConnection::sessionBus().interface()->isServiceRegistered(standInService),
             "the stand-in must not be running yet: this test starts its own");
}

// Starts the app as a person does, against a stand-in of its own; returns once its main
// window shows a loaded library.
inline void startApp(std::unique_ptr<AppShell> &shell)
{
    verifySessionWithoutStandIn();
    if (QTest::currentTestFailed())
        return;
    // The welcome sheet shows only where a test asks for it.
    QSettings().setValue(QStringLiteral("welcomeShown"), true);
    shell = std::make_unique<AppShell>(AppShell::Options{});
    QVERIFY(shell->start());
    QVERIFY(QTest::qWaitForWindowExposed(shell->window(), 30000));
    QTRY_VERIFY_WITH_TIMEOUT(!shell->model().isLoading() && shell->model().trackCount() > 0, 30000);
}

// The stand-in outlives the app, as the player would; a test stops the one it started and
// waits for its end, since it saves its library on the way out, into the run's folder.
inline void stopStandIn()
{
    const auto pid = QDBusConnection::sessionBus().interface()->servicePid(standInService);
    if (!pid.isValid() || pid.value() == 0 || ::kill(pid_t(pid.value()), SIGTERM) != 0)
        return;
    if (!QTest::qWaitFor([&pid] { return processEnded(pid.value()); }, 30000))
        qWarning("the Music stand-in did not end within 30 s of being asked to");
}

// Quits the app startApp started, and the stand-in with it.
inline void stopApp(std::unique_ptr<AppShell> &shell)
{
    shell.reset();
    stopStandIn();
}

// Waits for the Start control of the app's main window to rest on "start" with the window
// active, as a person finds it before pressing it.
inline void waitForStartControlAtStart(QQuickWindow *main)
{
    auto *start = main->findChild<StartControl *>();
    QVERIFY(start);
    main->requestActivate();
    QTRY_VERIFY(main->isActive());
    start->refresh();
    QTRY_COMPARE(start->stateName(), QStringLiteral("start"));
}

// openbox running on the test's display for as long as this lives.
class WindowManager
{
public:
    // Starts it and waits until it answers as the window manager.
    void start()
    {
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY2(m_process.waitForStarted(5000), "openbox did not start");
        QTRY_VERIFY_WITH_TIMEOUT(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-m")}) == 0, 10000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    ~WindowManager() { stop(); }

private:
    QProcess m_process;
};

// The window manager holds the window maximised (not only Qt's idea of its state).
inline bool maximisedByTheWindowManager(QWindow *w)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("_NET_WM_STATE")});
    if (!xprop.waitForFinished(5000))
        return false;
    const QString state = QString::fromLatin1(xprop.readAllStandardOutput());
    return state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) && state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
}
