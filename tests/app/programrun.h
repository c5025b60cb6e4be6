#pragma once

// What the tests of the real tavorin program share: the program started as a person
// starts it (on data and preferences folders of the test's own, never the real web
// services, each message marked with its type), found on screen, and driven by real X
// input. The tests run under scripts/on-xvfb on the private session bus
// (scripts/with-session), against the Music stand-in the first program starts, which
// outlives it as the player would; the keys and clicks are real X input (xdotool), so a key
// a window manager takes never reaches the program.
//
// Every wait here is for what it looks for and goes on as soon as that is there; the
// bounds only end a wait for something that never comes.

#include <QByteArray>
#include <QByteArrayList>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWindow>

#include <optional>

namespace programrun {

// The longest a quit may take (see tests/CMakeLists.txt).
inline constexpr qint64 quitBoundMs = TAVORIN_QUIT_BOUND_MS;
// The longest a start (library read, first frame) may take, and a window, a sheet or a
// menu to show: room for a machine with two busy loops a core beside other work.
inline constexpr int startTimeoutMs = 180000;
inline constexpr int showTimeoutMs = 120000;

// What is wrong with the test's surroundings (no screen, no private session bus, a player
// already on it), or nothing when the test can start the program.
QString sessionProblem(bool standInMayRun = false);
// Whether the Music stand-in runs on the bus.
bool standInRuns();
// Stops the Music stand-in the program started and waits for its end (it saves its
// library on the way out); true when none runs any more.
bool stopStandIn();

// xdotool with those arguments, given 15 s; its output. The exit code is -1 when it did
// not end.
QByteArray xdotool(const QStringList &arguments, int *exitCode = nullptr);
// The visible windows of a process whose title matches (a regular expression); with
// shownOnly false, also its hidden and minimised ones.
QList<WId> windowsOf(qint64 pid, const QString &title, bool shownOnly = true);
std::optional<QRect> geometryOf(WId window);
// Gives the window the keyboard focus; true once it has it.
bool focus(WId window);
// Raises and activates the window through the window manager; true once it is active.
bool activate(WId window);
// The desktop shown (a window manager's), or -1.
int currentDesktop();
void click(const QPoint &at);
// Presses the keys one after another (xdotool's names), `delayMs` apart.
void keys(const QStringList &sequence, int delayMs = 40);
// Presses the key at the window that has it (no focus change on the way).
void keyAt(WId window, const QString &key);
// The screen's pixels in a rectangle, without the pointer (ffmpeg reads them from the X
// server); null when the read failed (a busy machine): look again.
QImage grab(const QRect &area);
// Saves a picture of the window when `variable` names a folder in the environment.
void savePicture(WId window, const QString &variable, const QString &name);

// The start pill in the main window's header, and its state by its colour: blue for Start
// or Resume, green for Feeding, else a countdown, Standby or Retry.
enum class Pill { start, feeding, other };
struct PillSeen
{
    QPoint centre;
    Pill state;
};
std::optional<PillSeen> startPill(const QRect &frame);
// Get Started on the Welcome sheet over the main window is on screen.
bool welcomeShown(WId window);
// Clicks Start until the pill shows Feeding. Where the pill is not seen or Feeding is not
// reached (a slow machine), says so and returns false: what follows is still checked from
// the state the program is in.
bool startFeeding(WId main);

// The player's side, over the bus: the persistent ID of the song the player plays (empty
// when none), and a script run there.
QString playingSong();
bool playerRuns(const QString &script);
// The player's answer to a script as text (a Boolean as "true" or "false"); nullopt when
// it failed.
std::optional<QString> playerAnswer(const QString &script);

// openbox on the test's screen for as long as this lives, with the settings file given
// (its package's defaults when empty).
class WindowManager
{
public:
    bool start(const QString &configFile = {});
    ~WindowManager();

private:
    QProcess m_process;
};

// The real program on data and preferences folders of the test's own.
class Program
{
public:
    // The program started with `arguments` (e.g. the player's library) on those folders.
    Program(const QString &dataHome, const QString &configHome, const QStringList &arguments);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // The Welcome sheet is not shown at a start on these preferences.
    static void skipWelcome(const QString &configHome);

    bool start();
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }
    // What it said on standard error so far.
    QByteArray messages();
    // Waits until it said the text (or ended); whether it said it.
    bool waitForMessage(const QByteArray &text, int timeoutMs = startTimeoutMs);
    // Its warnings and errors (a note is not one); `errors` false leaves out errors.
    QByteArrayList warnings(bool errors = true);
    // Its first visible window with that title once it is on screen and has the keyboard
    // focus; 0 when none came within the bound.
    WId window(const QString &title = QStringLiteral("^Tavorin$"), int timeoutMs = startTimeoutMs);
    // Whether it ended within the bound; `took` is how long that took.
    bool endsWithin(qint64 boundMs, qint64 *took = nullptr);
    // Whether it ended within the bound, normally with that code.
    bool endedWith(int exitCode) const;
    // Every thread's stack, when gdb is there to read it.
    QString backtrace() const;
    // What a test tells when a quit was not taken: where the focus was, what the program
    // said and what it was doing.
    QString whyStillRunning();

private:
    QStringList m_arguments;
    QProcess m_process;
    QByteArray m_messages;
};

// The program on data and preferences folders of the test's own, against the player's
// library.
struct LibraryProgram : Program
{
    LibraryProgram(const QString &dataHome, const QString &configHome, const QString &library)
        : Program(dataHome, configHome, {QStringLiteral("--library"), library})
    {
    }
};

// A test of the program: it checks the session at its start, keeps the player's library in
// a folder of its own (the Music stand-in the first program starts makes its demo there),
// and stops the stand-in at its end (it outlives the program, as the player would, and
// saves its library on the way out).
class ProgramTest : public QObject
{
    Q_OBJECT

protected:
    QString library() const { return m_playerFolder.filePath(QStringLiteral("library.json")); }

private slots:
    void initTestCase();
    void cleanupTestCase();

private:
    QTemporaryDir m_playerFolder;
};

} // namespace programrun
