#include "desktopopener.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

namespace {

DesktopOpener::Launcher &launcher()
{
    static DesktopOpener::Launcher launch = &DesktopOpener::openWithDesktop;
    return launch;
}

// The programs Qt's desktop services open addresses with on a desktop without a portal:
// the desktop's opener first, for web pages a browser named by the environment, then
// the browsers it knows.
bool hasOpenerFor(const QUrl &url)
{
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return true;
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
    const bool portal = !qEnvironmentVariableIsEmpty("FLATPAK_ID") || !qEnvironmentVariableIsEmpty("SNAP");
    if (!portal && !hasOpenerFor(url))
        return false;
    return QDesktopServices::openUrl(url);
}

bool DesktopOpener::open(const QUrl &url)
{
    if (launcher()(url))
        return true;
    QWindow *window = QGuiApplication::focusWindow();
    // A menu is a window of its own above the one it was opened from.
    while (window && window->transientParent())
        window = window->transientParent();
    emit shared().failed(window, failureTitle(url), failureAddress(url));
    return false;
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
