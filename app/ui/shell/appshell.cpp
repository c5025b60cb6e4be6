#include "appshell.h"

#include "applescriptrunner.h"
#include "appmodel.h"
#include "dbusscripthost.h"
#include "previewplayer.h"
#include "scenes.h"
#include "storedkeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

AppShell::AppShell(const Options &options, QObject *parent) : QObject(parent)
{
    QStringList standInArguments;
    if (!options.library.isEmpty())
        standInArguments << QStringLiteral("--library") << QFileInfo(options.library).absoluteFilePath();
    AppleScriptRunner::shared().setHost(
        std::make_shared<DBusScriptHost>(standInProgram(options.standIn, options.installed), standInArguments));
    m_model = std::make_unique<AppModel>();
    // The views' "is a key stored" checks, answered from what the model's key stores say.
    m_keys = std::make_unique<StoredKeys>(*m_model);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    // Qt.quit() in the QML: the engine's own answer to it is Qt's quit, queued, which a
    // window that does not close cancels; this one runs at once and cannot be cancelled.
    connect(m_engine.get(), &QQmlEngine::quit, this, &AppShell::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppShell::terminate);
}

AppShell::~AppShell()
{
    terminate();
    Scenes::shared().setUp(nullptr, nullptr); // the other windows go before the engine
    m_engine.reset();
    m_keys.reset();
    m_model.reset();
    // The host and its bus connection close here, while the application and its bus
    // machinery still exist, not among the static destructors after them. After a quit
    // the runner is shut down and its worker idle (a script that did not end in time
    // ended the process before this); after a start that failed, a script still running
    // on the host is waited for.
    AppleScriptRunner::shared().setHost(nullptr);
}

QString AppShell::standInProgram(const QString &given, bool installed)
{
    if (!given.isEmpty())
        return given;
    if (installed) {
        // Only what was installed with the app, never the build tree's.
        const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                + QStringLiteral("/" TAVORIN_STANDINS_FROM_BIN "/music-standin"));
        if (!QFileInfo(program).isExecutable()) {
            qCWarning(appLog, "The Music stand-in is missing: %s is not there or cannot be run. Install Tavorin "
                              "again, or name a stand-in with --standin PROGRAM",
                      qUtf8Printable(program));
        }
        return program;
    }
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/music-standin");
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef MUSIC_STANDIN_BUILD_PATH
    if (QFileInfo(QStringLiteral(MUSIC_STANDIN_BUILD_PATH)).isExecutable())
        return QStringLiteral(MUSIC_STANDIN_BUILD_PATH);
#endif
    const QString found = QStandardPaths::findExecutable(QStringLiteral("music-standin"));
    return found.isEmpty() ? QStringLiteral("music-standin") : found;
}

bool AppShell::start()
{
    Scenes::shared().setUp(m_engine.get(), m_model.get());
    // The model starts first: its library read goes to the player at once, and the player
    // answers it (the runner decoding the reply on its own thread) while the window is built.
    m_model->startApp();
    m_engine->setInitialProperties({{QStringLiteral("appModel"), QVariant::fromValue<QObject *>(m_model.get())}});
    m_engine->load(QUrl(QStringLiteral("qrc:/Tavorin/Ui/shell/Main.qml")));
    if (m_engine->rootObjects().isEmpty())
        return false;
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    if (!m_window)
        return false;
    Scenes::shared().adopt(QStringLiteral("main"), m_window);
    return true;
}

void AppShell::terminate()
{
    if (std::exchange(m_terminated, true) || !m_model)
        return;
    // A Guru preview paused the player: it plays again before the app goes, as it does
    // when the preview's window closes. The windows' own stop comes too late for that:
    // they go after the script runner has shut down. A player that does not answer in
    // time is told by the resume, only where a preview paused it.
    (void)PreviewPlayer::resumeMusicBeforeQuit(quitResumeDeadline);
    m_model->applicationWillTerminate();
}

void AppShell::quit()
{
    // Qt's own quit closes the windows one by one and gives up at the first that stays,
    // leaving the process running with its windows gone. Here every window goes, and the
    // event loop (and any loop running inside it) ends whatever a window answers.
    // A window's close may take other windows with it.
    QList<QPointer<QWindow>> windows;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        windows.append(window);
    for (const QPointer<QWindow> &window : std::as_const(windows)) {
        if (window && window->handle())
            window->close();
    }
    QCoreApplication::exit(0);
}

void AppShell::screenshotWhenSettled(const QString &path)
{
    const auto done = std::make_shared<bool>(false);
    QQuickWindow *window = m_window;
    const auto shoot = [window, path, done] {
        if (std::exchange(*done, true))
            return;
        const QImage image = window->grabWindow();
        QTextStream err(stderr);
        if (image.isNull() || !image.save(path)) {
            err << "tavorin: could not save the screenshot to " << path << '\n';
            QCoreApplication::exit(1);
            return;
        }
        err << "tavorin: saved " << path << '\n';
        QCoreApplication::quit();
    };
    const auto settle = [shoot] { QTimer::singleShot(1200, shoot); };
    if (!m_model->isLoading())
        settle();
    else
        connect(m_model.get(), &AppModel::isLoadingChanged, window, settle, Qt::SingleShotConnection);
    QTimer::singleShot(30000, window, shoot);
}
