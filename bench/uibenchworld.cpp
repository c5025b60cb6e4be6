#include "uibenchworld.h"

#include "scenes.h"

#include <QSettings>

bool UiBenchWorld::open(benchmark::State &state, int songs)
{
    AppModel::setDataFolder(data.path());
    QSettings().setValue(QStringLiteral("welcomeShown"), true);
    base = std::make_unique<BenchModelWorld>(songs);
    if (!base->error().isEmpty() || base->model().trackCount() != songs) {
        state.SkipWithError(base->error().isEmpty() ? "the library did not load" : qPrintable(base->error()));
        return false;
    }
    standIn = &base->standIn();
    model = &base->model();
    engine = &base->engine();
    return true;
}

UiBenchWorld::~UiBenchWorld()
{
    // Members are destroyed after this body, so without the explicit reset the data folder would
    // change while the model still exists.
    base.reset();
    AppModel::setDataFolder({});
}

QQuickWindow *UiBenchWorld::window(const QString &id)
{
    return qobject_cast<QQuickWindow *>(Scenes::shared().window(id));
}

void UiBenchWorld::settle(QQuickWindow *window)
{
    // Handling one event may queue others, hence several rounds.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        // Outside a running event loop, objects let go of later are freed only here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (window)
        benchmark::DoNotOptimize(window->grabWindow());
}
