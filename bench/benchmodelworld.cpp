#include "benchmodelworld.h"

#include "../tests/ui/quickitems.h"

#include "applescriptrunner.h"
#include "demolibrary.h"
#include "scenes.h"
#include "uifonts.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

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
    // A library without songs counts as a failed load too.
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
    // Only a window that loaded is remembered, so after a failure the next call tries again.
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
    // Does not block: a timer that is not yet due stays pending after the last round.
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

QQuickItem *BenchModelWorld::item(QQuickWindow *window, const QString &name)
{
    // The window's root item holds the popups' overlay too.
    return window ? findQuickItem(window->contentItem(), name) : nullptr;
}

int BenchModelWorld::runBenchmarks(int argc, char **argv, const QString &name, const QVariantMap &settings,
                                   const std::function<void()> &done)
{
    QStandardPaths::setTestModeEnabled(true);
    // Both names choose the store a plain QSettings opens, so they are set before the block below
    // clears and fills it.
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(name);
    {
        QSettings defaults;
        defaults.clear();
        defaults.setValue(QStringLiteral("welcomeShown"), true);
        // Written after welcomeShown, so a caller can override that as well.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            defaults.setValue(it.key(), it.value());
    }
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    QGuiApplication app(argc, argv);
    // Application fonts need the application object, so this cannot move above it.
    UiFonts::applyToApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The program ends as the app quits: scripts still queued for the player fail at once
    // and the one running is waited for, so none runs on the stand-in once its world has
    // gone (each opening of Settings' Log tab queues a sound check that takes over a
    // second: hundreds wait when that benchmark ends).
    AppleScriptRunner::shared().shutDown(std::chrono::seconds(30));
    if (done)
        done();
    // Items the windows left for later deletion go while the application still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

void BenchModelWorld::reportFrames(benchmark::State &state, QList<double> whole, QList<double> prepared)
{
    // The lists are copies, each sorted by itself, so equal positions no longer mean the same
    // frame.
    std::ranges::sort(whole);
    std::ranges::sort(prepared);
    // The position is rounded down: of 20 frames it is 19 * 0.95 = 18.05, so index 18, the second
    // slowest.
    const auto p95 = [](const QList<double> &sorted) { return sorted.isEmpty() ? 0.0 : sorted[qsizetype(double(sorted.size() - 1) * 0.95)]; };
    state.counters["frames"] = double(whole.size());
    state.counters["maxFrame_ms"] = whole.isEmpty() ? 0 : whole.last();
    state.counters["p95Frame_ms"] = p95(whole);
    state.counters["over20ms"] = double(std::ranges::count_if(whole, [](double ms) { return ms >= 20; }));
    state.counters["maxPrepare_ms"] = prepared.isEmpty() ? 0 : prepared.last();
    state.counters["p95Prepare_ms"] = p95(prepared);
}

int runUiBenchmarks(int argc, char **argv, const char *application)
{
    // Qt reads this when the application object is made, so it has to be set before runBenchmarks.
    // It replaces a value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return BenchModelWorld::runBenchmarks(argc, argv, QLatin1String(application), {}, {});
}
