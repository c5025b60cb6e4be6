// Starting the real tavorin program where a start must find the running one, or must say
// why it cannot go on: a second start through a link to the running app's data folder
// brings the running window forward and ends; something that is not a lock file where the
// app's lock or the preferences' lock is made (a folder, a pipe) is told, with its place,
// and left as it is, and no start waits on it. The program runs under Xvfb on the private
// session bus, against the Music stand-in it starts.
#include "standinbus.h"
#include "../bridge/processended.h"
#include "../files/pipewatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A start (library read, first frame) on a machine with two busy loops a core.
constexpr int startTimeoutMs = 60000;

QByteArray xdotool(const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess tool;
    tool.start(u"xdotool"_s, arguments);
    if (!tool.waitForFinished(15000)) {
        tool.kill();
        tool.waitForFinished();
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (exitCode)
        *exitCode = tool.exitCode();
    return tool.readAllStandardOutput();
}

// The visible windows of a process with that title (a regular expression).
QList<quint64> windowsOf(qint64 pid, const QString &title)
{
    QList<quint64> found;
    const QByteArray out = xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid), u"--name"_s, title});
    for (const QByteArray &line : out.split('\n')) {
        bool ok = false;
        const quint64 id = line.trimmed().toULongLong(&ok);
        if (ok)
            found.append(id);
    }
    return found;
}

// Saves a picture of the window when TAVORIN_SECOND_START_PICTURES names a folder (ffmpeg
// reads the screen's pixels from the X server).
void picture(quint64 window, const QString &name)
{
    const QString folder = qEnvironmentVariable("TAVORIN_SECOND_START_PICTURES");
    if (folder.isEmpty())
        return;
    QHash<QByteArray, int> at;
    for (const QByteArray &line : xdotool({u"getwindowgeometry"_s, u"--shell"_s, QString::number(window)}).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            at.insert(line.left(eq), line.mid(eq + 1).toInt());
    }
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"x11grab"_s, u"-video_size"_s,
                               u"%1x%2"_s.arg(at.value("WIDTH")).arg(at.value("HEIGHT")), u"-i"_s,
                               u"%1+%2,%3"_s.arg(qEnvironmentVariable("DISPLAY")).arg(at.value("X")).arg(at.value("Y")),
                               u"-frames:v"_s, u"1"_s, folder + u'/' + name + u".png"_s});
    ffmpeg.waitForFinished(20000);
}

// The real program with its data and preferences where the test says.
class App
{
public:
    App(const QString &dataHome, const QString &configHome, const QString &library)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"XDG_DATA_HOME"_s, dataHome);
        env.insert(u"XDG_CONFIG_HOME"_s, configHome);
        env.insert(u"TAVORIN_WEB_BASE"_s, u"http://127.0.0.1:9/"_s); // never the real services
        env.insert(u"QT_MESSAGE_PATTERN"_s, u"%{type}|%{category}: %{message}"_s);
        m_process.setProcessEnvironment(env);
        m_library = library;
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_messages += m_process.readAllStandardError(); });
    }
    ~App()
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
    bool waitForMessage(const QByteArray &text, int timeoutMs)
    {
        return QTest::qWaitFor([&] { return messages().contains(text) || m_process.state() == QProcess::NotRunning; },
                               timeoutMs)
            && messages().contains(text);
    }
    // The first visible window with that title, once it is there and has the keys.
    quint64 window(const QString &title)
    {
        quint64 found = 0;
        (void)QTest::qWaitFor(
            [&] {
                const QList<quint64> windows = windowsOf(pid(), title);
                if (windows.isEmpty())
                    return false;
                int code = 0;
                xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(windows.first())}, &code);
                found = code == 0 ? windows.first() : 0;
                return found != 0;
            },
            startTimeoutMs);
        return found;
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

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestSecondStart : public QObject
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
        // The player's library: the stand-in the first app starts makes its demo there.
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

    // The running app's data folder reached through a link (the data home a link to the
    // folder, or the app's own folder a link to another): the second start shares its lock,
    // reaches it, brings its window forward and ends.
    void aSecondStartThroughALinkBringsTheRunningWindowForward_data()
    {
        QTest::addColumn<QString>("linked"); // what the link is: "data home" or "app folder"
        QTest::newRow("a link to the data home") << u"data home"_s;
        QTest::newRow("a link to the app's folder") << u"app folder"_s;
    }
    void aSecondStartThroughALinkBringsTheRunningWindowForward()
    {
        QFETCH(QString, linked);
        QTemporaryDir folder;
        const QString config = folder.filePath(u"config"_s);
        App::skipWelcome(config);
        const QString data = folder.filePath(u"data"_s);
        QString secondData = folder.filePath(u"link"_s);
        QVERIFY(QDir().mkpath(data + u"/Tavorin"_s));
        if (linked == u"data home") {
            QVERIFY(QFile::link(data, secondData));
        } else {
            QVERIFY(QDir().mkpath(secondData));
            QVERIFY(QFile::link(data + u"/Tavorin"_s, secondData + u"/Tavorin"_s));
        }
        App first(data, config, m_library);
        QVERIFY(first.start());
        const quint64 main = first.window(u"^Tavorin$"_s);
        QVERIFY2(main, "the first start's window is on screen");

        App second(secondData, config, m_library);
        QVERIFY(second.start());
        QVERIFY2(second.endsWithin(20000), second.messages().constData());
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(second.messages().contains("its window was brought forward"), second.messages().constData());
        QVERIFY2(!second.messages().contains("did not answer"), second.messages().constData());
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    // Something other than a lock file where the app makes its lock (a folder or a pipe the
    // user put there), or a lock that names no process (cut short as it was made): every
    // start says what is there and where, in a window and on standard error, and ends when
    // that is closed; nothing waits on the pipe, and it is left as it is.
    void somethingWhereTheAppsLockGoesIsTold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << u"folder"_s;
        QTest::newRow("a pipe") << u"pipe"_s;
        QTest::newRow("an empty lock") << u"empty"_s;
    }
    void somethingWhereTheAppsLockGoesIsTold()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString config = folder.filePath(u"config"_s);
        App::skipWelcome(config);
        const QString data = folder.filePath(u"data"_s);
        const QString appFolder = data + u"/Tavorin"_s;
        const QString lock = appFolder + u"/tavorin.lock"_s;
        QVERIFY(QDir().mkpath(appFolder));
        if (kind == u"folder")
            QVERIFY(QDir().mkdir(lock));
        else if (kind == u"pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        else
            QVERIFY(QFile(lock).open(QIODevice::WriteOnly));

        for (int start = 1; start <= 2; ++start) {
            // A start that waits on the pipe is let go after a minute, and then fails here.
            std::optional<PipeWatch> watch;
            if (kind == u"pipe")
                watch.emplace(lock, std::chrono::seconds(60));
            App app(data, config, m_library);
            QVERIFY(app.start());
            const QString expected = kind == u"empty" ? QString(u"The lock "_s + lock + u" names no running Tavorin"_s)
                                                      : QString(lock + u" is a "_s + kind + u", not a file."_s);
            const QByteArray said = expected.toUtf8();
            QVERIFY2(app.waitForMessage(said, startTimeoutMs), app.messages().constData());
            const quint64 told = app.window(u"^Tavorin$"_s);
            QVERIFY2(told, "the start shows why it ends");
            picture(told, u"lock-"_s + kind + u"-"_s + QString::number(start));
            QVERIFY2(!app.messages().contains("end process"), app.messages().constData());
            // Return closes the note, which ends the start.
            xdotool({u"key"_s, u"--window"_s, QString::number(told), u"Return"_s});
            QVERIFY2(app.endsWithin(20000), "the start ends when its note is closed");
            QCOMPARE(app.process().exitCode(), 1);
            if (watch)
                QVERIFY2(!watch->end(), "the start waited on the pipe");
        }
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(lock).constData(), &info), 0);
        QVERIFY(kind == u"folder" ? S_ISDIR(info.st_mode) : kind == u"pipe" ? S_ISFIFO(info.st_mode) : S_ISREG(info.st_mode));
        QCOMPARE(entriesOf(appFolder), QStringList{u"tavorin.lock"_s});
    }

    // Something other than a lock file where the preferences' save makes its lock: the app
    // starts and runs with its preferences in memory, tells what is there and where, quits at
    // once, and starts again; nothing waits on the pipe, and it is left as it is.
    void somethingWhereThePreferencesLockGoesIsTold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << u"folder"_s;
        QTest::newRow("a pipe") << u"pipe"_s;
    }
    void somethingWhereThePreferencesLockGoesIsTold()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString config = folder.filePath(u"config"_s);
        App::skipWelcome(config);
        const QString data = folder.filePath(u"data"_s);
        const QString lock = config + u"/velstrad/Tavorin.conf.lock"_s;
        if (kind == u"folder")
            QVERIFY(QDir().mkdir(lock));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        const QStringList before = entriesOf(config + u"/velstrad"_s);

        for (int start = 1; start <= 2; ++start) {
            // A start that waits on the pipe is let go after a minute, and then fails here.
            std::optional<PipeWatch> watch;
            if (kind == u"pipe")
                watch.emplace(lock, std::chrono::seconds(60));
            App app(data, config, m_library);
            QVERIFY(app.start());
            const QByteArray said = "critical|com.velstrad.Tavorin.files: Couldn't save your preferences: The system said: "
                + (lock + u", where their lock is made while they are saved, is a "_s + kind + u", not a file."_s).toUtf8();
            QVERIFY2(app.waitForMessage(said, startTimeoutMs), app.messages().constData());
            const quint64 main = app.window(u"^Tavorin$"_s);
            QVERIFY2(main, "the main window is on screen with the keys");
            // Quit, with the keys; pressed again while the window may not have taken them yet.
            for (int tries = 0; tries < 6 && app.process().state() != QProcess::NotRunning; ++tries) {
                xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(main)});
                xdotool({u"key"_s, u"--clearmodifiers"_s, u"ctrl+q"_s});
                if (!app.endsWithin(5000))
                    qInfo("the quit was not taken yet: Ctrl+Q again");
            }
            QVERIFY2(app.endsWithin(10000), app.messages().constData());
            QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(app.process().exitCode(), 0);
            QVERIFY2(!app.messages().contains("did not answer"), app.messages().constData());
            if (watch)
                QVERIFY2(!watch->end(), "the start waited on the pipe");
        }
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(lock).constData(), &info), 0);
        QVERIFY(kind == u"folder" ? S_ISDIR(info.st_mode) : S_ISFIFO(info.st_mode));
        QCOMPARE(entriesOf(config + u"/velstrad"_s), before);
    }
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
