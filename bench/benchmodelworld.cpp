#include "benchmodelworld.h"

#include "../tests/ui/quickitems.h"

#include "applescriptrunner.h"
#include "demolibrary.h"
#include "scenes.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QQuickWindow>

BenchModelWorld::BenchModelWorld(int songs, const Shaper &shape)
    : m_library(DemoLibrary::generate(songs, 20260601)), m_standIn(std::make_unique<MusicStandIn>(&m_clock))
{
    if (shape)
        shape(m_library);
    if (!m_standIn->loadJson(m_library, &m_error))
        return;
    AppleScriptRunner::shared().setHost(std::shared_ptr<ScriptHost>(m_standIn.get(), [](ScriptHost *) {}));
    m_model = std::make_unique<AppModel>(&m_clock);
    m_model->setObserverStarter([](NowPlayingObserver &, NowPlayingObserver::Callback) {});
    QCoro::waitFor(m_model->loadLibrary());
    if (m_model->isLoading() || m_model->trackCount() == 0) {
        m_error = QStringLiteral("the library did not load");
        return;
    }
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    Scenes::shared().setUp(m_engine.get(), m_model.get());
}

BenchModelWorld::~BenchModelWorld()
{
    Scenes::shared().setUp(nullptr, nullptr);
    m_engine.reset();
    m_model.reset();
    AppleScriptRunner::shared().setHost(nullptr);
}

QQuickWindow *BenchModelWorld::mainWindow()
{
    if (m_main || !m_engine)
        return m_main;
    m_main = loadMainWindow(*m_engine, m_model.get());
    if (m_main)
        Scenes::shared().adopt(QStringLiteral("main"), m_main);
    settle();
    return m_main;
}

void BenchModelWorld::settle(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

QQuickItem *BenchModelWorld::item(QQuickWindow *window, const QString &name)
{
    // The window's root item holds the popups' overlay too.
    return window ? findQuickItem(window->contentItem(), name) : nullptr;
}
