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
#include "standinbus.h"
#include "../bridge/processended.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 quitBoundMs = TAVORIN_QUIT_BOUND_MS;
// The longest a start (library read, first frame) may take, and a sheet, a menu or a
// window to show: room for a machine with two busy loops a core beside other work. The
// checks wait for what they look for and go on as soon as it is there; only a start or a
// window that never comes reaches these bounds.
constexpr int startTimeoutMs = 180000;
constexpr int showTimeoutMs = 120000;

QByteArray runTool(const QStringList &arguments, int *exitCode = nullptr)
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
QList<WId> windowsOf(qint64 pid, const QString &title)
{
    QList<WId> found;
    QStringList arguments{u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid)};
    if (!title.isEmpty())
        arguments << u"--name"_s << title;
    const QByteArray out = runTool(arguments);
    for (const QByteArray &line : out.split('\n')) {
        bool ok = false;
        const WId id = line.trimmed().toULongLong(&ok);
        if (ok)
            found.append(id);
    }
    return found;
}

std::optional<QRect> geometryOf(WId window)
{
    const QByteArray out = runTool({u"getwindowgeometry"_s, u"--shell"_s, QString::number(window)});
    QHash<QByteArray, int> values;
    for (const QByteArray &line : out.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).toInt());
    }
    if (!values.contains("WIDTH"))
        return std::nullopt;
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

// The screen's pixels in a rectangle (ffmpeg reads them from the X server).
QImage grab(const QRect &area)
{
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-loglevel"_s, u"error"_s, u"-f"_s, u"x11grab"_s, u"-video_size"_s,
                               u"%1x%2"_s.arg(area.width()).arg(area.height()), u"-i"_s,
                               u"%1+%2,%3"_s.arg(qEnvironmentVariable("DISPLAY")).arg(area.x()).arg(area.y()),
                               u"-frames:v"_s, u"1"_s, u"-f"_s, u"rawvideo"_s, u"-pix_fmt"_s, u"rgb24"_s, u"-"_s});
    if (!ffmpeg.waitForFinished(20000))
        return {};
    const QByteArray data = ffmpeg.readAllStandardOutput();
    if (data.size() < qsizetype(area.width()) * area.height() * 3)
        return {};
    return QImage(reinterpret_cast<const uchar *>(data.constData()), area.width(), area.height(), area.width() * 3,
                  QImage::Format_RGB888)
        .copy();
}

int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

enum class Pill { start, feeding, other };
struct PillSeen
{
    QPoint centre;
    Pill state;
};

// The start pill in the main window's header: the one run of a single colour 60 to 100 px
// long in the header's left part, 16 px below the top; its state from its colour (blue:
// Start or Resume, green: Feeding, else a countdown, Standby or Retry).
std::optional<PillSeen> startPill(const QRect &frame)
{
    const int width = std::min(560, frame.width());
    const QImage row = grab(QRect(frame.x(), frame.y() + 16, width, 1));
    if (row.width() < width)
        return std::nullopt;
    const QRgb background = row.pixel(0, 0);
    int start = 0;
    for (int i = 1; i <= width; ++i) {
        if (i < width && difference(row.pixel(i, 0), row.pixel(start, 0)) <= 6)
            continue;
        const QRgb colour = row.pixel(start, 0);
        if (i - start >= 60 && i - start <= 100 && difference(colour, background) > 12) {
            const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
            const Pill state = b > r + 60 && b > g + 30 ? Pill::start : g > r + 10 && g > b + 10 ? Pill::feeding : Pill::other;
            return PillSeen{QPoint(frame.x() + (start + i) / 2, frame.y() + 26), state};
        }
        start = i;
    }
    return std::nullopt;
}

// Get Started on the Welcome sheet over the main window, when its blue is there: a row
// through the button above its white label, in the sheet's lower right. The sheet may grow
// its window as it opens: the window's frame is read at each look.
bool welcomeShown(WId window)
{
    const std::optional<QRect> frame = geometryOf(window);
    if (!frame)
        return false;
    const QImage row = grab(QRect(frame->center().x() + 230, frame->center().y() + 324, 170, 1));
    if (row.isNull())
        return false;
    int blue = 0;
    for (int x = 0; x < row.width(); ++x) {
        const QRgb colour = row.pixel(x, 0);
        if (qBlue(colour) > 200 && qBlue(colour) > qRed(colour) + 40)
            ++blue;
    }
    return blue >= 80;
}

void click(const QPoint &at)
{
    runTool({u"mousemove"_s, u"--sync"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s});
}

void keys(const QStringList &sequence, int delayMs = 40)
{
    runTool(QStringList{u"key"_s, u"--clearmodifiers"_s, u"--delay"_s, QString::number(delayMs)} + sequence);
}

// The real program on a data folder of its own.
class App
{
public:
    App(const QString &folder, const QString &library) : m_folder(folder), m_library(library)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"XDG_DATA_HOME"_s, folder + u"/data"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, folder + u"/config"_s);
        env.insert(u"TAVORIN_WEB_BASE"_s, u"http://127.0.0.1:9/"_s); // never the real services
        // Each message says its type, so a warning is told from the app's own notes.
        env.insert(u"QT_MESSAGE_PATTERN"_s, u"%{type}|%{category}: %{message}"_s);
        m_process.setProcessEnvironment(env);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_messages += m_process.readAllStandardError(); });
    }
    ~App()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGCONT);
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    static void skipWelcome(const QString &folder)
    {
        QSettings(folder + u"/config/velstrad/Tavorin.conf"_s, QSettings::IniFormat).setValue(u"welcomeShown"_s, true);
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
    // The main window once it is on screen with the keys.
    WId mainWindow()
    {
        WId found = 0;
        (void)QTest::qWaitFor(
            [&] {
                const QList<WId> windows = windowsOf(pid(), u"^Tavorin$"_s);
                if (windows.isEmpty())
                    return false;
                int code = 0;
                runTool({u"windowfocus"_s, u"--sync"_s, QString::number(windows.first())}, &code);
                found = code == 0 ? windows.first() : 0;
                return found != 0;
            },
            startTimeoutMs);
        return found;
    }
    // Every thread's stack, when gdb is there to read it.
    QString backtrace() const
    {
        QProcess gdb;
        gdb.start(u"gdb"_s, {u"-batch"_s, u"-p"_s, QString::number(pid()), u"-ex"_s, u"thread apply all bt 25"_s});
        if (!gdb.waitForFinished(120000))
            return {};
        return QString::fromLocal8Bit(gdb.readAllStandardOutput());
    }
    // Whether the process ended within the bound; `took` is how long it took.
    bool endsWithin(qint64 boundMs, qint64 *took)
    {
        QElapsedTimer since;
        since.start();
        while (m_process.state() != QProcess::NotRunning && since.elapsed() < boundMs) {
            m_process.waitForFinished(20);
            QCoreApplication::processEvents();
        }
        *took = since.elapsed();
        return m_process.state() == QProcess::NotRunning;
    }

private:
    QString m_folder;
    QString m_library;
    QProcess m_process;
    QByteArray m_messages;
};

} // namespace

class TestQuitStates : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_playerFolder;
    QString m_library;
    int m_repeats = 2;

    // Clicks Start until the pill shows Feeding. The pill is found by its colours on the
    // screen; where it is not found or Feeding is not reached (a slow machine), the quit that
    // follows is still checked, from whatever state the app is in.
    void startFeeding(WId main)
    {
        const std::optional<QRect> frame = geometryOf(main);
        QVERIFY(frame);
        std::optional<PillSeen> pill;
        if (!QTest::qWaitFor([&] { return (pill = startPill(*frame)).has_value(); }, startTimeoutMs)) {
            qInfo("the start pill was not seen on screen: quitting from the state the app is in");
            return;
        }
        for (int attempt = 0; attempt < 4; ++attempt) {
            pill = startPill(*frame);
            if (pill && pill->state == Pill::feeding)
                return;
            if (pill && pill->state == Pill::start)
                click(pill->centre);
            (void)QTest::qWaitFor([&] { return (pill = startPill(*frame)).has_value() && pill->state != Pill::start; }, 20000);
            if (pill && pill->state == Pill::other)
                (void)QTest::qWaitFor([&] { return (pill = startPill(*frame)).has_value() && pill->state != Pill::other; }, 20000);
        }
        pill = startPill(*frame);
        if (!pill || pill->state != Pill::feeding)
            qInfo("Start did not reach Feeding: quitting from the state the app is in");
    }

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
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under Xvfb");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "runs on the private session bus");
        QVERIFY2(!bus.interface()->isServiceRegistered(StandInBus::serviceName), "no other player runs on the bus");
        if (const int repeats = qEnvironmentVariableIntValue("TAVORIN_QUIT_REPEATS"); repeats > 0)
            m_repeats = repeats;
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
            const WId main = app.mainWindow();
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
                runTool({u"windowfocus"_s, u"--sync"_s, QString::number(main)});
            keys(quitKeys, gapMs);
            qint64 took = 0;
            const bool ended = app.endsWithin(quitBoundMs, &took);
            if (!ended)
                qInfo().noquote() << "focus" << runTool({u"getwindowfocus"_s}) << "main" << main << "app said:\n" << app.messages() << "what the app was doing:\n" << app.backtrace().right(3000);
            QVERIFY2(ended, qPrintable(u"run %1: still running %2 ms after the quit"_s.arg(run).arg(took)));
            if (app.process().exitStatus() != QProcess::NormalExit)
                qInfo().noquote() << "run" << run << "ended by a signal; the app said:\n" << app.messages();
            QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(app.process().exitCode(), 0);
            for (const QByteArray &line : app.messages().split('\n'))
                QVERIFY2(!line.startsWith("warning|") && !line.startsWith("critical|"), line.constData());
        }
    }

    void aSecondStartBringsTheRunningWindowForward()
    {
        QTemporaryDir folder;
        App::skipWelcome(folder.path());
        App first(folder.path(), m_library);
        QVERIFY(first.start());
        const WId main = first.mainWindow();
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
        QVERIFY(first.mainWindow());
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
        if (!qEnvironmentVariableIsEmpty("TAVORIN_QUIT_SCREENSHOT"))
            grab(*geometryOf(told.first())).save(qEnvironmentVariable("TAVORIN_QUIT_SCREENSHOT"));
        QCOMPARE(first.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestQuitStates)
#include "tst_quitstates.moc"
