#include "desktopopener.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace {

Q_LOGGING_CATEGORY(lcOpener, "com.velstrad.Tavorin.Opener")

DesktopOpener::Launcher &launcher()
{
    static DesktopOpener::Launcher launch = &DesktopOpener::openWithDesktop;
    return launch;
}

// The window the user acted in: the one with the keyboard focus; a menu is a window of
// its own above the one it was opened from.
QWindow *actingWindow()
{
    QWindow *window = QGuiApplication::focusWindow();
    while (window && window->transientParent())
        window = window->transientParent();
    return window;
}

// The browsers Qt's desktop services open web pages with when the desktop has no opener:
// a browser named by the environment, then the browsers it knows.
bool hasBrowserFor(const QUrl &url)
{
    const bool webPage = !url.isLocalFile() && url.scheme() != QLatin1String("mailto");
    if (webPage) {
        for (const char *variable : {"DEFAULT_BROWSER", "BROWSER"}) {
            const QString named = qEnvironmentVariable(variable);
            if (!named.isEmpty())
                return !QStandardPaths::findExecutable(named).isEmpty();
        }
    }
    for (const char *browser : {"google-chrome", "firefox", "mozilla", "opera"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(browser)).isEmpty())
            return true;
    return false;
}

} // namespace

DesktopOpener &DesktopOpener::shared()
{
    static auto *opener = new DesktopOpener(qApp);
    return *opener;
}

bool DesktopOpener::openWithDesktop(const QUrl &url)
{
    // Sandboxed, the desktop's portal opens addresses and no program is looked for here.
    if (!qEnvironmentVariableIsEmpty("FLATPAK_ID") || !qEnvironmentVariableIsEmpty("SNAP"))
        return QDesktopServices::openUrl(url);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return hasBrowserFor(url) && QDesktopServices::openUrl(url);

    // The opener looks up the desktop's program for the address and ends with an error
    // when there is none (3) or it fails (4); it is run here, not left to Qt, to hear that.
    // It has no parent: at a quit it is left to run on, never ended with the app, as it may
    // still be starting the user's program.
    const QPointer<QWindow> window = actingWindow();
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto failed = [process, window, url](const QString &why) {
        qCInfo(lcOpener, "xdg-open did not open %s: %s", qUtf8Printable(failureAddress(url)), qUtf8Printable(why));
        tell(window, url);
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, &shared(),
                     [process, failed](int code, QProcess::ExitStatus status) {
                         if (status == QProcess::NormalExit && code == 0)
                             process->deleteLater();
                         else
                             failed(status == QProcess::NormalExit ? QStringLiteral("it ended with %1").arg(code)
                                                                   : QStringLiteral("it crashed"));
                     });
    QObject::connect(process, &QProcess::errorOccurred, &shared(), [process, failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed(process->errorString());
    });
    process->start();
    return true;
}

bool DesktopOpener::open(const QUrl &url)
{
    if (launcher()(url))
        return true;
    tell(actingWindow(), url);
    return false;
}

bool DesktopOpener::openFolder(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        qCWarning(lcOpener, "the folder %s could not be made", qUtf8Printable(folder));
        emit shared().failed(actingWindow(), QStringLiteral("Couldn't open the folder: it could not be made"),
                             QDir::toNativeSeparators(folder));
        return false;
    }
    return open(QUrl::fromLocalFile(folder));
}

void DesktopOpener::tell(QWindow *window, const QUrl &url)
{
    emit shared().failed(window, failureTitle(url), failureAddress(url));
}

QString DesktopOpener::failureTitle(const QUrl &url)
{
    if (url.isLocalFile())
        return QStringLiteral("Couldn't open the folder: this desktop has no program that opens folders");
    if (url.scheme() == QLatin1String("mailto"))
        return QStringLiteral("Couldn't start a mail: this desktop has no mail program");
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        return QStringLiteral("Couldn't open the link: this desktop has no web browser");
    return QStringLiteral("Couldn't open the link: this desktop has no program for it");
}

QString DesktopOpener::failureAddress(const QUrl &url)
{
    if (url.isLocalFile())
        return QDir::toNativeSeparators(url.toLocalFile());
    if (url.scheme() == QLatin1String("mailto"))
        return url.path();
    return url.toString(QUrl::FullyEncoded);
}

void DesktopOpener::setLauncher(Launcher launch)
{
    launcher() = launch ? std::move(launch) : Launcher(&DesktopOpener::openWithDesktop);
}
