#include "uibenchworld.h"

#include "applescriptrunner.h"
#include "demolibrary.h"
#include "scenes.h"
#include "uifonts.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QSettings>
#include <QStandardPaths>

bool UiBenchWorld::open(benchmark::State &state, int songs)
{
    AppModel::setDataFolder(data.path());
    QSettings().setValue(QStringLiteral("welcomeShown"), true);
    QString error;
    if (!standIn->loadJson(DemoLibrary::generate(songs, 20260601), &error)) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    AppleScriptRunner::shared().setHost(std::shared_ptr<ScriptHost>(standIn.get(), [](ScriptHost *) {}));
    model = std::make_unique<AppModel>(&clock);
    model->setObserverStarter([](NowPlayingObserver &, NowPlayingObserver::Callback) {});
    QCoro::waitFor(model->loadLibrary());
    if (model->trackCount() != songs) {
        state.SkipWithError("the library did not load");
        return false;
    }
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    Scenes::shared().setUp(engine.get(), model.get());
    return true;
}

UiBenchWorld::~UiBenchWorld()
{
    Scenes::shared().setUp(nullptr, nullptr);
    engine.reset();
    model.reset();
    AppleScriptRunner::shared().setHost(nullptr);
    AppModel::setDataFolder({});
}

QQuickWindow *UiBenchWorld::window(const QString &id)
{
    return qobject_cast<QQuickWindow *>(Scenes::shared().window(id));
}

QQuickItem *UiBenchWorld::item(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> todo{window ? window->contentItem() : nullptr};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (!item)
            continue;
        if (item->objectName() == name)
            return item;
        todo << item->childItems();
    }
    return nullptr;
}

void UiBenchWorld::settle(QQuickWindow *window)
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        // Outside a running event loop, objects let go of later are freed only here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (window)
        benchmark::DoNotOptimize(window->grabWindow());
}

int runUiBenchmarks(int argc, char **argv, const char *application)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(QLatin1String(application));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    QGuiApplication app(argc, argv);
    UiFonts::applyToApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
