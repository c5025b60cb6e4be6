#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QWindow;

// The ways between the main window and the mini player: opening the mini player sends the
// main window to the taskbar unless "miniSwitches" is off; going back restores the main
// window (or opens one) and closes the mini player. The menu item toggles between them.
class MiniPlayerWindows : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static MiniPlayerWindows *create(QQmlEngine *, QJSEngine *);

    // Opens the mini player (or brings it forward), then hides the main window.
    Q_INVOKABLE static void open();
    // The main window back in front (opened when there is none), the mini player closed.
    Q_INVOKABLE static void backToMainWindow();
    // The "Mini Player" menu item: back to the main window while the mini player shows,
    // else open it.
    Q_INVOKABLE static void toggle();
    // Minimises the main window unless "miniSwitches" holds false.
    static void hideMainWindowForMiniPlayer();
    // The mini player is on screen (not closed, not minimised).
    [[nodiscard]] static bool miniShowing();

private:
    using QObject::QObject;
};
