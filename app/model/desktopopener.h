#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWindow>

#include <functional>

// The one way the app hands a folder, a web page or a mail to the desktop's program for
// it. When the desktop has none (no opener such as xdg-open is installed, the opener
// finds no program for the address and ends with an error, or the desktop turns the
// address down) nothing would happen on screen: `failed` then says so, with the folder's
// path or the link, for the window where the action was taken to show, so the user can
// copy the path or the link and open it another way.
class DesktopOpener : public QObject
{
    Q_OBJECT

public:
    // Opens the address; returns whether the desktop took it.
    using Launcher = std::function<bool(const QUrl &)>;

    [[nodiscard]] static DesktopOpener &shared();

    // Opens the address with the desktop's program for it; false (and `failed`) when there
    // is none. The opener runs on its own: an opener that then ends with an error is told
    // through `failed` when it ends, for the window the action was taken in.
    static bool open(const QUrl &url);
    // Opens a folder of the app's, made first when it is not there yet (before its first
    // file), so the user sees where its files go; a folder that cannot be made is told.
    static bool openFolder(const QString &folder);

    // The first line of the notice: what could not be opened.
    [[nodiscard]] static QString failureTitle(const QUrl &url);
    // The second line: the folder's path, the link, or the mail's recipient (empty when none).
    [[nodiscard]] static QString failureAddress(const QUrl &url);

    // How addresses are opened: the desktop's way unless a test sets another; an empty
    // launcher restores the desktop's.
    static void setLauncher(Launcher launcher);
    // The desktop's way: the desktop's opener (xdg-open) when it is installed, watched to
    // its end; else Qt's desktop services, when a browser for a web page is (else Qt would
    // only log that it found none); the desktop's portal when the app runs sandboxed.
    static bool openWithDesktop(const QUrl &url);

signals:
    // The address could not be opened. `window` is the window the user acted in (the one
    // with the keyboard focus, above any menu it opened), or null when none of the app's
    // windows had it.
    void failed(QWindow *window, const QString &title, const QString &address);

private:
    using QObject::QObject;
    // Tells that the address could not be opened, in `window` (see `failed`).
    static void tell(QWindow *window, const QUrl &url);
};
