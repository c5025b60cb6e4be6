#include "miniplayerwindows.h"

#include "miniplayersettings.h"
#include "scenes.h"

#include <QQmlEngine>
#include <QWindow>

namespace {
const QString miniID = QStringLiteral("mini");
const QString mainID = QStringLiteral("main");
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
    if (QWindow *main = Scenes::shared().window(mainID))
        main->showMinimized();
}

void MiniPlayerWindows::backToMainWindow()
{
    if (QWindow *main = Scenes::shared().window(mainID)) {
        if (main->windowStates() & Qt::WindowMinimized)
            main->setWindowStates(main->windowStates() & ~Qt::WindowMinimized);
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
