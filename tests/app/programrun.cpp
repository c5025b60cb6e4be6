#include "programrun.h"

#include "appleeventdescriptor.h"
#include "standinbus.h"
#include "../bridge/processended.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QHash>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <csignal>

using namespace Qt::StringLiterals;

namespace programrun {

QString sessionProblem(bool standInMayRun)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return u"runs under Xvfb (scripts/on-xvfb)"_s;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return u"runs on the private session bus (scripts/with-session)"_s;
    if (!standInMayRun && bus.interface()->isServiceRegistered(StandInBus::serviceName))
        return u"no other player runs on the bus"_s;
    return {};
}

bool standInRuns()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(StandInBus::serviceName);
}

bool stopStandIn()
{
    const auto pid = QDBusConnection::sessionBus().interface()->servicePid(StandInBus::serviceName);
    if (!pid.isValid() || pid.value() == 0 || ::kill(pid_t(pid.value()), SIGTERM) != 0)
        return true;
    return QTest::qWaitFor([&pid] { return processEnded(pid.value()); }, 30000);
}

QByteArray xdotool(const QStringList &arguments, int *exitCode)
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
        *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return tool.readAllStandardOutput();
}

QList<WId> windowsOf(qint64 pid, const QString &title, bool shownOnly)
{
    // Both the process and the title must match (xdotool's search takes either by default).
    QList<WId> found;
    QStringList arguments{u"search"_s, u"--all"_s, u"--pid"_s, QString::number(pid), u"--name"_s, title};
    if (shownOnly)
        arguments.insert(2, u"--onlyvisible"_s);
    const QByteArray out = xdotool(arguments);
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
    const QByteArray out = xdotool({u"getwindowgeometry"_s, u"--shell"_s, QString::number(window)});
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

bool focus(WId window)
{
    int code = 0;
    xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(window)}, &code);
    return code == 0;
}

bool activate(WId window)
{
    int code = 0;
    xdotool({u"windowactivate"_s, u"--sync"_s, QString::number(window)}, &code);
    return code == 0 && xdotool({u"getactivewindow"_s}).trimmed().toULongLong() == window;
}

int currentDesktop()
{
    bool ok = false;
    const int desktop = xdotool({u"get_desktop"_s}).trimmed().toInt(&ok);
    return ok ? desktop : -1;
}

void click(const QPoint &at)
{
    // The pointer comes onto the spot, as a hand brings it: the screen outlives each program
    // a test starts, and the pointer may still rest where the last one was clicked.
    xdotool({u"mousemove"_s, u"--sync"_s, QString::number(at.x() - 1), QString::number(at.y()), u"mousemove"_s,
             u"--sync"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s});
}

void keys(const QStringList &sequence, int delayMs)
{
    xdotool(QStringList{u"key"_s, u"--clearmodifiers"_s, u"--delay"_s, QString::number(delayMs)} + sequence);
}

void keyAt(WId window, const QString &key)
{
    xdotool({u"key"_s, u"--window"_s, QString::number(window), key});
}

QImage grab(const QRect &area)
{
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-loglevel"_s, u"error"_s, u"-f"_s, u"x11grab"_s, u"-draw_mouse"_s, u"0"_s, u"-video_size"_s,
                               u"%1x%2"_s.arg(area.width()).arg(area.height()), u"-i"_s,
                               u"%1+%2,%3"_s.arg(qEnvironmentVariable("DISPLAY")).arg(area.x()).arg(area.y()),
                               u"-frames:v"_s, u"1"_s, u"-f"_s, u"rawvideo"_s, u"-pix_fmt"_s, u"rgb24"_s, u"-"_s});
    if (!ffmpeg.waitForFinished(20000)) {
        ffmpeg.kill();
        ffmpeg.waitForFinished();
        return {};
    }
    const QByteArray data = ffmpeg.readAllStandardOutput();
    if (data.size() < qsizetype(area.width()) * area.height() * 3)
        return {};
    return QImage(reinterpret_cast<const uchar *>(data.constData()), area.width(), area.height(), area.width() * 3,
                  QImage::Format_RGB888)
        .copy();
}

void savePicture(WId window, const QString &variable, const QString &name)
{
    const QString folder = qEnvironmentVariable(variable.toLatin1().constData());
    if (folder.isEmpty())
        return;
    const std::optional<QRect> frame = geometryOf(window);
    if (!frame)
        return;
    const QImage picture = grab(*frame);
    if (!picture.isNull())
        picture.save(folder + u'/' + name + u".png"_s);
}

namespace {

int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

// The pill is the one run of a single colour 60 to 100 px long in the header's left part,
// 16 px below the top.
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

// A row through Get Started above its white label, in the sheet's lower right, holds the
// button's blue. The sheet may grow its window as it opens: the frame is read at each look.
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

bool startFeeding(WId main)
{
    const std::optional<QRect> frame = geometryOf(main);
    if (!frame)
        return false;
    std::optional<PillSeen> pill;
    if (!QTest::qWaitFor([&] { return (pill = startPill(*frame)).has_value(); }, startTimeoutMs)) {
        qInfo("the start pill was not seen on screen: going on from the state the program is in");
        return false;
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        pill = startPill(*frame);
        if (pill && pill->state == Pill::feeding)
            return true;
        if (pill && pill->state == Pill::start)
            click(pill->centre);
        (void)QTest::qWaitFor([&] { return (pill = startPill(*frame)).has_value() && pill->state != Pill::start; }, 20000);
        if (pill && pill->state == Pill::other)
            (void)QTest::qWaitFor([&] { return (pill = startPill(*frame)).has_value() && pill->state != Pill::other; }, 20000);
    }
    pill = startPill(*frame);
    if (pill && pill->state == Pill::feeding)
        return true;
    qInfo("Start did not reach Feeding: going on from the state the program is in");
    return false;
}

namespace {

QDBusMessage runScript(const QString &script)
{
    QDBusMessage call = QDBusMessage::createMethodCall(StandInBus::serviceName, StandInBus::objectPath,
                                                       StandInBus::interfaceName, StandInBus::runScriptMethod);
    call << script;
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
}

} // namespace

QString playingSong()
{
    const QDBusMessage reply = runScript(u"tell application \"Music\"\n    return persistent ID of current track\nend tell"_s);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const std::optional<AppleEventDescriptor> result = AppleEventDescriptor::deserialize(reply.arguments().constFirst().toByteArray());
    return result ? result->stringValue().value_or(QString()) : QString();
}

bool playerRuns(const QString &script)
{
    return runScript(script).type() == QDBusMessage::ReplyMessage;
}

std::optional<QString> playerAnswer(const QString &script)
{
    const QDBusMessage reply = runScript(script);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const std::optional<AppleEventDescriptor> result = AppleEventDescriptor::deserialize(reply.arguments().constFirst().toByteArray());
    if (!result)
        return std::nullopt;
    if (result->descriptorType() == AppleEventDescriptor::typeBoolean)
        return result->booleanValue() ? u"true"_s : u"false"_s;
    return result->stringValue().value_or(QString());
}

bool WindowManager::start(const QString &configFile)
{
    QStringList arguments{u"--sm-disable"_s};
    if (!configFile.isEmpty())
        arguments << u"--config-file"_s << configFile;
    m_process.start(u"openbox"_s, arguments);
    if (!m_process.waitForStarted(5000))
        return false;
    // Once it answers as the window manager.
    return QTest::qWaitFor([] { return QProcess::execute(u"wmctrl"_s, {u"-m"_s}) == 0; }, 30000);
}

WindowManager::~WindowManager()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

Program::Program(const QString &dataHome, const QString &configHome, const QStringList &arguments)
    : m_arguments(arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"XDG_DATA_HOME"_s, dataHome);
    env.insert(u"XDG_CONFIG_HOME"_s, configHome);
    env.insert(u"TAVORIN_WEB_BASE"_s, u"http://127.0.0.1:9/"_s); // never the real services
    // Each message says its type, so a warning is told from the program's own notes.
    env.insert(u"QT_MESSAGE_PATTERN"_s, u"%{type}|%{category}: %{message}"_s);
    m_process.setProcessEnvironment(env);
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                     [this] { m_messages += m_process.readAllStandardError(); });
}

Program::~Program()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGCONT); // a test may have stopped it
    m_process.kill();
    m_process.waitForFinished(10000);
}

void Program::skipWelcome(const QString &configHome)
{
    QSettings(configHome + u"/velstrad/Tavorin.conf"_s, QSettings::IniFormat).setValue(u"welcomeShown"_s, true);
}

bool Program::start()
{
    m_process.start(QStringLiteral(TAVORIN_PATH), m_arguments);
    return m_process.waitForStarted();
}

QByteArray Program::messages()
{
    m_messages += m_process.readAllStandardError();
    return m_messages;
}

bool Program::waitForMessage(const QByteArray &text, int timeoutMs)
{
    (void)QTest::qWaitFor([&] { return messages().contains(text) || m_process.state() == QProcess::NotRunning; }, timeoutMs);
    return messages().contains(text);
}

QByteArrayList Program::warnings(bool errors)
{
    QByteArrayList found;
    for (const QByteArray &line : messages().split('\n')) {
        if (line.startsWith("warning|") || (errors && line.startsWith("critical|")))
            found.append(line);
    }
    return found;
}

WId Program::window(const QString &title, int timeoutMs)
{
    WId found = 0;
    // A window may be found before it can take the focus: asked again until it takes it.
    (void)QTest::qWaitFor(
        [&] {
            const QList<WId> windows = windowsOf(pid(), title);
            found = !windows.isEmpty() && focus(windows.first()) ? windows.first() : 0;
            return found != 0 || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return found;
}

bool Program::endsWithin(qint64 boundMs, qint64 *took)
{
    QElapsedTimer since;
    since.start();
    while (m_process.state() != QProcess::NotRunning && since.elapsed() < boundMs) {
        m_process.waitForFinished(20);
        QCoreApplication::processEvents();
    }
    if (took)
        *took = since.elapsed();
    return m_process.state() == QProcess::NotRunning;
}

bool Program::endedWith(int exitCode) const
{
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == exitCode;
}

QString Program::backtrace() const
{
    QProcess gdb;
    gdb.start(u"gdb"_s, {u"-batch"_s, u"-p"_s, QString::number(pid()), u"-ex"_s, u"thread apply all bt 25"_s});
    if (!gdb.waitForFinished(120000)) {
        gdb.kill();
        gdb.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(gdb.readAllStandardOutput());
}

QString Program::whyStillRunning()
{
    return u"the focus on window %1; the program said:\n%2\nwhat it was doing:\n%3"_s.arg(
        QString::fromLatin1(xdotool({u"getwindowfocus"_s}).trimmed()), QString::fromLocal8Bit(messages()),
        backtrace().right(3000));
}

void ProgramTest::initTestCase()
{
    const QString problem = sessionProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void ProgramTest::cleanupTestCase()
{
    QVERIFY(stopStandIn());
}

} // namespace programrun
