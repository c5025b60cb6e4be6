#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWindow>

#include <functional>

// The one way the app hands a folder, a web page or a mail to the desktop's program for
// it. When the desktop has none (no opener such as xdg-open is installed, or the desktop
// turns the address down) nothing would happen on screen: `failed` then says so, with the
// folder's path or the link, for the window where the action was taken to show, so the
// user can copy the path or the link and open it another way.
class DesktopOpener : public QObject
{
    Q_OBJECT

public:
    // Opens the address; returns whether the desktop took it.
    using Launcher = std::function<bool(const QUrl &)>;

    [[nodiscard]] static DesktopOpener &shared();

    // Opens the address with the desktop's program for it; false (and `failed`) when there is none.
    static bool open(const QUrl &url);

    // The first line of the notice: what could not be opened.
    [[nodiscard]] static QString failureTitle(const QUrl &url);
    // The second line: the folder's path, the link, or the mail's recipient (empty when none).
    [[nodiscard]] static QString failureAddress(const QUrl &url);

    // How addresses are opened: the desktop's way unless a test sets another; an empty
    // launcher restores the desktop's.
    static void setLauncher(Launcher launcher);
    // The desktop's way: through Qt's desktop services, when an opener for the address is
    // installed (else Qt would only log that it found none).
    static bool openWithDesktop(const QUrl &url);

signals:
    // The address could not be opened. `window` is the window the user acted in (the one
    // with the keyboard focus, above any menu it opened), or null when none of the app's
    // windows had it.
    void failed(QWindow *window, const QString &title, const QString &address);

private:
    using QObject::QObject;
};
