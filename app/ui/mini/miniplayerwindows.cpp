#include "miniplayerwindows.h"

#include "miniplayersettings.h"
#include "scenes.h"

#include <QEvent>
#include <QQmlEngine>
#include <QWindow>

namespace {
const QString miniID = QStringLiteral("mini");
const QString mainID = QStringLiteral("main");

// Maximises its window when the window is next on screen (exposed and not minimised),
// then goes.
class MaximiseWhenShown : public QObject
{
public:
    static constexpr const char *name = "maximiseWhenShown";
    explicit MaximiseWhenShown(QWindow *window) : QObject(window), m_window(window)
    {
        setObjectName(QString::fromLatin1(name));
        // Back on screen arrives as an exposure and a change of state, in either order.
        window->installEventFilter(this);
        connect(window, &QWindow::windowStateChanged, this, &MaximiseWhenShown::check);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose)
            check();
        return false;
    }

private:
    void check()
    {
        if (m_done || !m_window->isExposed() || (m_window->windowStates() & Qt::WindowMinimized))
            return;
        m_done = true;
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
        m_window->showMaximized();
        deleteLater();
    }
    QWindow *m_window;
    bool m_done = false;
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
    // The window system forgets that a window in the taskbar was maximised: maximised
    // again when it is back on screen, from the taskbar or through the mini player.
    if ((main->windowStates() & Qt::WindowMaximized) && !main->findChild<QObject *>(MaximiseWhenShown::name))
        new MaximiseWhenShown(main);
    main->showMinimized();
}

void MiniPlayerWindows::backToMainWindow()
{
    if (QWindow *main = Scenes::shared().window(mainID)) {
        if (main->windowStates() & Qt::WindowMinimized)
            main->showNormal();
        if (!main->isVisible())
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
