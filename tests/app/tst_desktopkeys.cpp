// The app's keys under a desktop's own key bindings: the real tavorin program under openbox
// started with the settings its package ships (/etc/xdg/openbox/rc.xml), whose bindings
// take Ctrl+Alt+arrows for its desktops as GNOME, Xfce, Cinnamon and MATE do. The program
// runs under Xvfb on the private session bus, against the Music stand-in it starts; the
// keys are real X input (xdotool), so a key the window manager takes never reaches the app.
// Next Song by its key changes the song the player plays; Mini Player and Help by theirs
// open their windows.
#include "appleeventdescriptor.h"
#include "standinbus.h"
#include "../bridge/processended.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString openboxDefaults = u"/etc/xdg/openbox/rc.xml"_s;
// A start (library read, first frame) on a machine with two busy loops a core.
constexpr int startTimeoutMs = 60000;

QByteArray xdotool(const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess tool;
    tool.start(u"xdotool"_s, arguments);
    if (!tool.waitForFinished(15000)) {
        tool.kill();
        tool.waitForFinished();
    }
    if (exitCode)
        *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return tool.readAllStandardOutput();
}

// The visible windows of a process with that title (a regular expression): both must
// match (xdotool's search takes either by default).
QList<quint64> windowsOf(qint64 pid, const QString &title)
{
    QList<quint64> found;
    const QByteArray out =
        xdotool({u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid), u"--name"_s, title});
    for (const QByteArray &line : out.split('\n')) {
        bool ok = false;
        const quint64 id = line.trimmed().toULongLong(&ok);
        if (ok)
            found.append(id);
    }
    return found;
}

int currentDesktop()
{
    bool ok = false;
    const int desktop = xdotool({u"get_desktop"_s}).trimmed().toInt(&ok);
    return ok ? desktop : -1;
}

void press(const QString &key)
{
    xdotool({u"key"_s, u"--clearmodifiers"_s, key});
}

// The persistent ID of the song the player plays; empty when it plays none.
QString playingSong()
{
    QDBusMessage call = QDBusMessage::createMethodCall(StandInBus::serviceName, StandInBus::objectPath,
                                                       StandInBus::interfaceName, StandInBus::runScriptMethod);
    call << u"tell application \"Music\"\n    return persistent ID of current track\nend tell"_s;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const std::optional<AppleEventDescriptor> result = AppleEventDescriptor::deserialize(reply.arguments().constFirst().toByteArray());
    return result ? result->stringValue().value_or(QString()) : QString();
}

bool playerRuns(const QString &script)
{
    QDBusMessage call = QDBusMessage::createMethodCall(StandInBus::serviceName, StandInBus::objectPath,
                                                       StandInBus::interfaceName, StandInBus::runScriptMethod);
    call << script;
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 20000).type() == QDBusMessage::ReplyMessage;
}

} // namespace

class TestDesktopKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QProcess m_openbox;
    QProcess m_app;
    QByteArray m_messages;
    quint64 m_main = 0;

    // The main window in front with the keys, on the desktop it was opened on.
    bool mainWindowInFront()
    {
        return QTest::qWaitFor(
            [this] {
                if (currentDesktop() != 0)
                    xdotool({u"set_desktop"_s, u"0"_s});
                const QList<quint64> windows = windowsOf(m_app.processId(), u"^Tavorin$"_s);
                if (windows.isEmpty())
                    return false;
                m_main = windows.first();
                int code = 0;
                xdotool({u"windowactivate"_s, u"--sync"_s, QString::number(m_main)}, &code);
                return code == 0 && xdotool({u"getactivewindow"_s}).trimmed().toULongLong() == m_main;
            },
            startTimeoutMs);
    }

    QByteArray messages()
    {
        m_messages += m_app.readAllStandardError();
        return m_messages;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under Xvfb");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "runs on the private session bus");
        QVERIFY2(!bus.interface()->isServiceRegistered(StandInBus::serviceName), "no other player runs on the bus");

        // openbox as its package sets it up: Ctrl+Alt+Left/Right/Up/Down go to the next desktop.
        QFile defaults(openboxDefaults);
        QVERIFY2(defaults.open(QIODevice::ReadOnly), "openbox's default settings are installed");
        const QByteArray rc = defaults.readAll();
        for (const char *key : {"C-A-Left", "C-A-Right", "C-A-Up", "C-A-Down"})
            QVERIFY2(rc.contains(QByteArray(QByteArray("<keybind key=\"") + key + "\">")), key);
        m_openbox.start(u"openbox"_s, {u"--sm-disable"_s, u"--config-file"_s, openboxDefaults});
        QVERIFY2(m_openbox.waitForStarted(5000), "openbox did not start");
        QTRY_VERIFY_WITH_TIMEOUT(QProcess::execute(u"wmctrl"_s, {u"-m"_s}) == 0, 10000);

        // The real program on a data folder of its own, its welcome already seen; the player
        // makes its demo library in the folder given.
        QVERIFY(QDir(m_folder.path()).mkpath(u"player"_s));
        QSettings(m_folder.filePath(u"config/velstrad/Tavorin.conf"_s), QSettings::IniFormat)
            .setValue(u"welcomeShown"_s, true);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"XDG_DATA_HOME"_s, m_folder.filePath(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, m_folder.filePath(u"config"_s));
        env.insert(u"TAVORIN_WEB_BASE"_s, u"http://127.0.0.1:9/"_s); // never the real services
        env.insert(u"QT_MESSAGE_PATTERN"_s, u"%{type}|%{category}: %{message}"_s);
        m_app.setProcessEnvironment(env);
        m_app.start(QStringLiteral(TAVORIN_PATH), {u"--library"_s, m_folder.filePath(u"player/library.json"_s)});
        QVERIFY(m_app.waitForStarted());
        QVERIFY2(mainWindowInFront(), "the main window is on screen with the keys");
        QVERIFY2(QTest::qWaitFor([] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(StandInBus::serviceName); },
                                 startTimeoutMs),
                 "the app started the player");
    }

    void cleanupTestCase()
    {
        if (m_app.state() != QProcess::NotRunning) {
            if (mainWindowInFront())
                press(u"ctrl+q"_s);
            if (!m_app.waitForFinished(30000)) {
                m_app.kill();
                m_app.waitForFinished();
            }
        }
        for (const QByteArray &line : messages().split('\n'))
            QVERIFY2(!line.startsWith("warning|") && !line.startsWith("critical|"), line.constData());
        m_openbox.terminate();
        m_openbox.waitForFinished(5000);
        // The stand-in outlives the app, as the player would: stopped here, and waited for,
        // since it saves its library on the way out.
        const auto pid = QDBusConnection::sessionBus().interface()->servicePid(StandInBus::serviceName);
        if (!pid.isValid() || pid.value() == 0 || ::kill(pid_t(pid.value()), SIGTERM) != 0)
            return;
        QVERIFY(QTest::qWaitFor([&pid] { return processEnded(pid.value()); }, 30000));
    }

    // The window manager's bindings are live: the old Next Song key, Ctrl+Alt+Right, takes
    // the screen to the next desktop and never reaches the app.
    void theDesktopTakesCtrlAltArrows()
    {
        QVERIFY(mainWindowInFront());
        QCOMPARE(currentDesktop(), 0);
        press(u"ctrl+alt+Right"_s);
        QTRY_COMPARE_WITH_TIMEOUT(currentDesktop(), 1, 10000);
        QVERIFY(windowsOf(m_app.processId(), u"^Tavorin$"_s).isEmpty());
    }

    void nextSongChangesTheSong()
    {
        // The player plays a playlist of the person's own.
        QVERIFY(playerRuns(u"tell application \"Music\" to play user playlist \"Road Trip\" of source 1"_s));
        QString before;
        QTRY_VERIFY_WITH_TIMEOUT(!(before = playingSong()).isEmpty(), 20000);
        QVERIFY(mainWindowInFront());
        press(u"ctrl+alt+n"_s);
        QTRY_VERIFY2_WITH_TIMEOUT(playingSong() != before, "Next Song by its key changes the song", 20000);
        QCOMPARE(currentDesktop(), 0);
    }

    void keysOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("Help by F1") << u"F1"_s << u"^Tavorin Help$"_s;
        QTest::newRow("Help by Ctrl+?") << u"ctrl+question"_s << u"^Tavorin Help$"_s;
        QTest::newRow("Mini Player by Ctrl+Alt+M") << u"ctrl+alt+m"_s << u"^Tavorin Mini Player$"_s;
    }
    void keysOpenTheirWindows()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QVERIFY(mainWindowInFront());
        press(key);
        QList<quint64> shown;
        QTRY_VERIFY_WITH_TIMEOUT(!(shown = windowsOf(m_app.processId(), title)).isEmpty(), 20000);
        QCOMPARE(currentDesktop(), 0);
        // Closed by its window button, as a person closes it.
        QCOMPARE(QProcess::execute(u"wmctrl"_s, {u"-i"_s, u"-c"_s, QString::number(shown.first())}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(windowsOf(m_app.processId(), title).isEmpty(), 20000);
    }
};

QTEST_GUILESS_MAIN(TestDesktopKeys)
#include "tst_desktopkeys.moc"
