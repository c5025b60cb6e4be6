// tavorin: decides what the music player plays next.
//
//   tavorin [--standin PROGRAM] [--library FILE] [--screenshot FILE]
//
// The player is the Music stand-in on the session bus; the app starts it when it is not
// running (see AppShell::standInProgram).
#include "applescriptrunner.h"
#include "appmodel.h"
#include "appshell.h"
#include "demotokens.h"
#include "heapmemory.h"
#include "instanceguard.h"
#include "previewplayer.h"
#include "quitsignals.h"
#include "qtfalsealarm.h"
#include "renderloop.h"
#include "secretstore.h"
#include "uifonts.h"
#include "userdefaults.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// How long quitting waits for a player script still running.
constexpr std::chrono::milliseconds quitScriptDeadline{500};
// The longest the quit may take: its waits for the player (a Guru preview's resume, the
// tags still to write, a script still running), and room for the saves and the windows.
// A quit signal after that ends the process at once.
constexpr std::chrono::milliseconds quitTime = AppShell::quitResumeDeadline
    + std::chrono::milliseconds(AppModel::defaultQuitTagWriteMs) + quitScriptDeadline + std::chrono::seconds(3);

// The demo (scripts/run) hands the app its web stand-in's catalogue tokens in a file named
// by TAVORIN_DEMO_TOKEN_FILE; they are in the demo's keyring before anything reads them.
void storeDemoTokens()
{
    const QString path = qEnvironmentVariable(DemoTokens::fileVariable);
    if (path.isEmpty())
        return;
    SecretStore secrets;
    if (QCoro::waitFor(DemoTokens::take(secrets, path)))
        return;
    if (secrets.lastError() != 0)
        qWarning("tavorin: the demo's catalogue tokens were not stored in its keyring (error %d): the demo's "
                 "Secret Service, which scripts/run starts (gnome-keyring-daemon), did not take them",
                 secrets.lastError());
    else
        qWarning("tavorin: the demo's catalogue tokens were not handed over: %s holds none; start the demo with "
                 "scripts/run, which has its web stand-in write them there",
                 qPrintable(path));
}

// Another app holds the data folder and did not answer, or its lock cannot be made: why this
// start ends, on standard error and in a window of its own; the start ends when the window
// is closed.
int refuseStart(const QString &heading, const QString &message)
{
    std::fprintf(stderr, "tavorin: %s\n", qPrintable(message));
    std::fflush(stderr);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("heading"), heading}, {QStringLiteral("message"), message}});
    engine.load(QUrl(QStringLiteral("qrc:/Tavorin/Ui/shell/AlreadyRunningWindow.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    // The window closed (OK, Return, Escape, its close button) ends the start.
    QObject::connect(window, &QWindow::visibleChanged, window, [](bool visible) {
        if (!visible)
            QCoreApplication::exit(1);
    });
    QGuiApplication::exec();
    return 1;
}

// Whether this program runs from where it was installed rather than from the build tree
// it was built in: then it uses only what was installed with it.
bool runsInstalled()
{
    const QString built = QFileInfo(QStringLiteral(TAVORIN_BUILT_AT)).canonicalFilePath();
    return built.isEmpty() || QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath() != built;
}

// Brings the main window forward: shown, out of the taskbar, raised and given the keys.
void bringForward(QWindow *window)
{
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
} // namespace

int main(int argc, char *argv[])
{
    // From the start, the false alarm of Qt's animation clock stays out of the log.
    QtFalseAlarm::install();
    // SIGTERM, SIGINT and SIGHUP quit as Quit does, from here on: a signal before the quit
    // exists is taken up once the event loop runs.
    QuitSignals::install(quitTime);
    HeapMemory::limitArenas();
    // Small images share one texture, by default the window's size rounded up to powers of
    // two (2048 × 1024, 8 MB, for a usual window) however little it holds. The icons and
    // row covers the windows show fit in a 512 × 512 one; larger images get a texture of
    // their own size.
    for (const char *side : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(side))
            qputenv(side, "512");
    }
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavorin"));
    // Before anything reads the preferences: their file is read only if it is a plain file.
    UserDefaults::openStore(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    QGuiApplication app(argc, argv);
    // What the desktop knows the app by: its entry (com.velstrad.Tavorin.desktop) and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.velstrad.Tavorin"));
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("com.velstrad.Tavorin"), QIcon(QStringLiteral(":/icons/tavorin.svg"))));
    // Reads the signals that came, and come, for the quit.
    QuitSignals quitSignals;
    RenderLoop::chooseForThisMachine();
    UiFonts::applyToApplication();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tavorin decides what the music player plays next."));
    parser.addHelpOption();
    const QCommandLineOption standInOption(QStringLiteral("standin"),
                                           QStringLiteral("The Music stand-in program to start when it is not running."),
                                           QStringLiteral("PROGRAM"));
    const QCommandLineOption libraryOption(QStringLiteral("library"),
                                           QStringLiteral("The library file the stand-in starts with."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Save a picture of the window once it settles, then quit."),
                                              QStringLiteral("FILE"));
    parser.addOptions({standInOption, libraryOption, screenshotOption});
    parser.process(app);

    // One app per data folder; a later start brings the running app's window forward.
    InstanceGuard instance(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tavorin"));
    switch (instance.claim()) {
    case InstanceGuard::Outcome::first:
        break;
    case InstanceGuard::Outcome::broughtForward:
        std::fprintf(stderr, "tavorin: Tavorin is already running with this data; its window was brought forward\n");
        return 0;
    case InstanceGuard::Outcome::refused:
        quitSignals.setQuit([] { QCoreApplication::exit(1); });
        return refuseStart(instance.heading(), instance.message());
    }

    storeDemoTokens();
    AppShell shell({parser.value(standInOption), parser.value(libraryOption), runsInstalled()});
    if (!shell.start())
        return 1;
    quitSignals.setQuit(&AppShell::quit);
    instance.setBringForward([&shell] { bringForward(shell.window()); });
    if (parser.isSet(screenshotOption))
        shell.screenshotWhenSettled(parser.value(screenshotOption));
    // For the start-up benchmark: a line on standard error when the first frame showing
    // the loaded library is on screen.
    if (qEnvironmentVariableIsSet("TAVORIN_REPORT_LOADED_FRAME")) {
        AppModel *model = &shell.model();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(shell.window(), &QQuickWindow::frameSwapped, shell.window(), [model, connection] {
            if (model->isLoading() || model->trackCount() == 0)
                return;
            std::fprintf(stderr, "tavorin: loaded frame, %d songs\n", model->trackCount());
            std::fflush(stderr);
            QObject::disconnect(*connection);
        });
    }
    const int code = app.exec();
    // Everything to keep was written when the app was about to quit. A player script may
    // still run on the runner's worker, blocked on a player that may never answer: it gets
    // a short while to end, then the process ends without it (exiting normally would wait
    // for that worker forever). So does a Guru preview's sound output that hangs since its
    // sound server went away; the previews' players had the same while to go.
    const QDeadlineTimer waitsEnd(quitScriptDeadline);
    const bool scriptsEnded = AppleScriptRunner::shared().shutDown(quitScriptDeadline);
    const bool previewsEnded = PreviewPlayer::endClipsBeforeExit(waitsEnd);
    if (!scriptsEnded || !previewsEnded) {
        if (!scriptsEnded)
            qCInfo(appleScriptLog, "Quitting while a player script still runs; the player finishes it on its own");
        // The data folder is free for the next start at once.
        instance.release();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
