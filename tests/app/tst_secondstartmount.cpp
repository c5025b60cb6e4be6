// Starting the real tavorin program a second time through a bind mount of the running app's
// data folder: the mount shares the folder (and so its lock) but no path with it, and the
// second start still reaches the running app, brings its window forward and ends with 0. The
// second start runs in a mount namespace of its own where the folder is bound (see
// bindmount.h); the programs run under Xvfb on the private session bus, against the Music
// stand-in the first starts.
#include "bindmount.h"
#include "standinbus.h"
#include "../bridge/processended.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A start (library read, first frame) on a machine with two busy loops a core.
constexpr int mountStartTimeoutMs = 60000;

// The visible windows of a process with that title (a regular expression), by xdotool.
QList<quint64> mountTestWindowsOf(qint64 pid, const QString &title)
{
    QProcess tool;
    tool.start(u"xdotool"_s,
               {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid), u"--name"_s, title});
    if (!tool.waitForFinished(15000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    QList<quint64> found;
    for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const quint64 id = line.trimmed().toULongLong(&ok);
        if (ok)
            found.append(id);
    }
    return found;
}

// The real program with its data and preferences where the test says; started, when a bind
// plan is given, in a mount namespace of its own with that folder bound.
class MountTestApp
{
public:
    MountTestApp(const QString &dataHome, const QString &configHome, const QString &library)
        : m_library(library)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"XDG_DATA_HOME"_s, dataHome);
        env.insert(u"XDG_CONFIG_HOME"_s, configHome);
        env.insert(u"TAVORIN_WEB_BASE"_s, u"http://127.0.0.1:9/"_s); // never the real services
        env.insert(u"QT_MESSAGE_PATTERN"_s, u"%{type}|%{category}: %{message}"_s);
        m_process.setProcessEnvironment(env);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_messages += m_process.readAllStandardError(); });
    }
    ~MountTestApp()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    static void skipWelcome(const QString &configHome)
    {
        QSettings(configHome + u"/velstrad/Tavorin.conf"_s, QSettings::IniFormat).setValue(u"welcomeShown"_s, true);
    }
    // The start's exit code when the mount could not be made (it says why on standard error).
    static constexpr int mountFailed = 125;
    static constexpr int mountForbidden = 126;
    void bindFirst(const BindMount::Plan &plan)
    {
        m_process.setChildProcessModifier([plan] {
            const BindMount::Failure failure = BindMount::enter(plan);
            if (failure.step) {
                BindMount::tell(STDERR_FILENO, failure);
                ::_exit(failure.forbidden() ? mountForbidden : mountFailed);
            }
        });
    }
    bool start()
    {
        m_process.start(QStringLiteral(TAVORIN_PATH), {u"--library"_s, m_library});
        return m_process.waitForStarted();
    }
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }
    QByteArray messages()
    {
        m_messages += m_process.readAllStandardError();
        return m_messages;
    }
    // Whether a visible window with that title is there within the time.
    bool hasWindow(const QString &title, int timeoutMs)
    {
        return QTest::qWaitFor([&] { return !mountTestWindowsOf(pid(), title).isEmpty(); }, timeoutMs);
    }
    bool endsWithin(qint64 boundMs)
    {
        QElapsedTimer since;
        since.start();
        while (m_process.state() != QProcess::NotRunning && since.elapsed() < boundMs) {
            m_process.waitForFinished(20);
            QCoreApplication::processEvents();
        }
        return m_process.state() == QProcess::NotRunning;
    }

private:
    QString m_library;
    QProcess m_process;
    QByteArray m_messages;
};

} // namespace

class TestSecondStartMount : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_playerFolder;
    QString m_library;

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under Xvfb");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "runs on the private session bus");
        QVERIFY2(!bus.interface()->isServiceRegistered(StandInBus::serviceName), "no other player runs on the bus");
        m_library = m_playerFolder.filePath(u"library.json"_s);
    }
    void cleanupTestCase()
    {
        // The stand-in outlives the app, as the player would: stopped here, and waited for,
        // since it saves its library on the way out.
        const auto pid = QDBusConnection::sessionBus().interface()->servicePid(StandInBus::serviceName);
        if (!pid.isValid() || pid.value() == 0 || ::kill(pid_t(pid.value()), SIGTERM) != 0)
            return;
        QVERIFY(QTest::qWaitFor([&pid] { return processEnded(pid.value()); }, 30000));
    }

    // The data home bound at another place (or the app's own folder bound into another data
    // home): the second start shares the running app's lock, reaches it, brings its window
    // forward and ends with 0, and the running app goes on.
    void aSecondStartThroughABindMountBringsTheRunningWindowForward_data()
    {
        QTest::addColumn<QString>("bound"); // what is bound: "data home" or "app folder"
        QTest::newRow("the data home bound elsewhere") << u"data home"_s;
        QTest::newRow("the app's folder bound into another data home") << u"app folder"_s;
    }
    void aSecondStartThroughABindMountBringsTheRunningWindowForward()
    {
        QFETCH(QString, bound);
        QTemporaryDir folder;
        const QString config = folder.filePath(u"config"_s);
        MountTestApp::skipWelcome(config);
        const QString data = folder.filePath(u"data"_s);
        const QString secondData = folder.filePath(u"mounted"_s);
        QVERIFY(QDir().mkpath(data + u"/Tavorin"_s));
        BindMount::Plan plan;
        if (bound == u"data home") {
            QVERIFY(QDir().mkpath(secondData));
            plan = BindMount::plan(data, secondData);
        } else {
            QVERIFY(QDir().mkpath(secondData + u"/Tavorin"_s));
            plan = BindMount::plan(data + u"/Tavorin"_s, secondData + u"/Tavorin"_s);
        }

        MountTestApp first(data, config, m_library);
        QVERIFY(first.start());
        QVERIFY2(first.hasWindow(u"^Tavorin$"_s, mountStartTimeoutMs), first.messages().constData());

        MountTestApp second(secondData, config, m_library);
        second.bindFirst(plan);
        QVERIFY(second.start());
        QVERIFY2(second.endsWithin(20000), second.messages().constData());
        if (second.process().exitCode() == MountTestApp::mountForbidden)
            QSKIP(qPrintable(u"this machine lets no bind mount be made for the second start: "_s
                             + QString::fromUtf8(second.messages().trimmed())));
        QVERIFY2(second.process().exitCode() != MountTestApp::mountFailed, second.messages().constData());
        QVERIFY2(second.messages().contains("its window was brought forward"), second.messages().constData());
        QVERIFY2(!second.messages().contains("did not answer"), second.messages().constData());
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(first.process().state(), QProcess::Running);
        // The mount went with the second start.
        QVERIFY(QDir(bound == u"data home" ? secondData : secondData + u"/Tavorin"_s).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSecondStartMount)
#include "tst_secondstartmount.moc"
