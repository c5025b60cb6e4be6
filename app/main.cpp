// tavorin: the main window on the app model.
//
//   tavorin [--standin PROGRAM] [--library FILE] [--screenshot FILE]
//
// The player is the Music stand-in on the session bus; the first script starts it when it
// is not running: the given program, else the one beside this executable, else the one of
// the build tree, else music-standin from PATH.
#include "applescriptrunner.h"
#include "appmodel.h"
#include "dbusscripthost.h"
#include "uifonts.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

QString standInProgram(const QString &given)
{
    if (!given.isEmpty())
        return given;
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

// Saves a picture of the window once the library has loaded and the window has had a
// moment to settle (or after a time limit), then quits.
void screenshotWhenSettled(QQuickWindow *window, AppModel *model, const QString &path)
{
    auto *done = new bool(false);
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
    if (!model->isLoading())
        settle();
    else
        QObject::connect(model, &AppModel::isLoadingChanged, window, settle, Qt::SingleShotConnection);
    QTimer::singleShot(30000, window, shoot);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavorin"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    QGuiApplication app(argc, argv);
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

    QStringList standInArguments;
    if (parser.isSet(libraryOption))
        standInArguments << QStringLiteral("--library") << QFileInfo(parser.value(libraryOption)).absoluteFilePath();
    AppleScriptRunner::shared().setHost(
        std::make_shared<DBusScriptHost>(standInProgram(parser.value(standInOption)), standInArguments));

    AppModel model;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("appModel"), QVariant::fromValue<QObject *>(&model)}});
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Tavorin/Ui/shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());

    model.startApp();
    if (parser.isSet(screenshotOption) && window)
        screenshotWhenSettled(window, &model, parser.value(screenshotOption));
    return app.exec();
}
