#include "miniplayerwindows.h"

#include "miniplayersettings.h"
#include "scenes.h"

#include <QEvent>
#include <QQmlEngine>
#include <QWindow>

namespace {
const QString miniID = QStringLiteral("mini");
const QString mainID = QStringLiteral("main");
// On the main window while the mini player stands in for it: it was maximised.
constexpr const char *restoreMaximisedKey = "tavorinRestoreMaximised";
// Maximises its window at the window's next exposure, then goes.
class MaximiseWhenShown : public QObject
{
public:
    explicit MaximiseWhenShown(QWindow *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_window->removeEventFilter(this);
            if (!(m_window->windowStates() & Qt::WindowMinimized))
                m_window->showMaximized();
            deleteLater();
        }
        return false;
    }

private:
    QWindow *m_window;
};

} // namespace

MiniPlayerWindows *MiniPlayerWindows::create(QQmlEngine *, QJSEngine *)
{
    static auto *instance = new MiniPlayerWindows;
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void MiniPlayerWindows::open()
{
    if (!Scenes::shared().open(miniID))
        return;
    hideMainWindowForMiniPlayer();
}

void MiniPlayerWindows::hideMainWindowForMiniPlayer()
{
    if (!MiniPlayerSettings::shared().switches())
        return;
    QWindow *main = Scenes::shared().window(mainID);
    if (!main)
        return;
    // A maximised window comes back maximised: the window system forgets it on the way
    // to the taskbar.
    main->setProperty(restoreMaximisedKey, bool(main->windowStates() & Qt::WindowMaximized));
    main->showMinimized();
}

void MiniPlayerWindows::backToMainWindow()
{
    if (QWindow *main = Scenes::shared().window(mainID)) {
        if (main->windowStates() & Qt::WindowMinimized) {
            main->showNormal();
            // Maximised once it is on screen again: a window system reads the maximised
            // state of a window in the taskbar only when it first maps it.
            if (main->property(restoreMaximisedKey).toBool())
                new MaximiseWhenShown(main);
        }
        main->setProperty(restoreMaximisedKey, QVariant());
        main->show();
        main->raise();
        main->requestActivate();
    } else {
        Scenes::shared().open(mainID);
    }
    if (QWindow *mini = Scenes::shared().window(miniID))
        mini->close();
}

bool MiniPlayerWindows::miniShowing()
{
    const QWindow *mini = Scenes::shared().window(miniID);
    return mini && mini->isVisible() && !(mini->windowStates() & Qt::WindowMinimized);
}

void MiniPlayerWindows::toggle()
{
    if (miniShowing())
        backToMainWindow();
    else
        open();
}
