// The Guru Discover window on a library of 100,000 songs with a list of 60 songs found
// against the web stand-in's catalogue: opening it (from the call that opens it to the
// first frame that shows the cards), and scrolling its grid (each frame from taking up
// the scroll to its swap, the longest of them). Covers come from the stand-in as they
// would from the catalogue. Run it under Xvfb with OpenGL through Mesa, as the window
// tests do:
//   xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb build/bench/bench_guruwindow
#include "applemusiccatalog.h"
#include "artworkmodule.h"
#include "benchmodelworld.h"
#include "catalogmodule.h"
#include "frametimer.h"
#include "gurudiscover.h"
#include "scenes.h"
#include "serviceendpoints.h"
#include "syntheticlibrary.h"
#include "weblibrary.h"
#include "webstandin.h"

#include <QCoro/QCoroTask>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int songCount = 100'000;
constexpr int listLength = 60;

struct GuruWorld
{
    BenchModelWorld base{songCount};
    SystemClock clock;
    WebStandIn web{&clock};
    std::unique_ptr<AppleMusicCatalog> catalog;
    QString error;

    GuruWorld()
    {
        if (!base.error().isEmpty()) {
            error = base.error();
            return;
        }
        // As in the app, the main window is up before Guru is asked for.
        if (!base.mainWindow()) {
            error = QStringLiteral("the main window did not load");
            return;
        }
        auto *module = new CatalogModule(WebLibrary::fromJson(base.library()), &clock);
        web.addModule(module);
        web.addModule(new ArtworkModule);
        if (web.listen() == 0) {
            error = QStringLiteral("the web stand-in cannot listen");
            return;
        }
        qputenv(ServiceEndpoints::standInVariable, web.baseUrl().toString().toUtf8());
        catalog = std::make_unique<AppleMusicCatalog>(ServiceEndpoints::forStandIn(web.baseUrl()).catalog(), nullptr, &clock);
        catalog->setTokens(AppleMusicCatalog::Tokens{QStringLiteral("developer"), QStringLiteral("user")});
        AppleMusicCatalog::setShared(catalog.get());

        // A seed the catalogue knows, and a list of 60.
        GuruDiscover &engine = *base.model().discover();
        QStringList ids = base.model().tracks().keys();
        std::ranges::sort(ids);
        for (const QString &id : std::as_const(ids)) {
            if (!module->data().twinOf(id).isEmpty()) {
                engine.setSeeds({base.model().tracks().value(id)});
                break;
            }
        }
        DiscoverOptions options = engine.options();
        options.length = listLength;
        engine.setOptions(options);
        engine.setFillWindow(false);
        QCoro::waitFor(engine.discover(true));
        if (engine.list().size() < listLength)
            error = QStringLiteral("the discovery found %1 songs, not %2").arg(engine.list().size()).arg(listLength);
    }
    ~GuruWorld()
    {
        AppleMusicCatalog::setShared(nullptr);
        qunsetenv(ServiceEndpoints::standInVariable);
    }
};

// Made at first use, gone before the application object.
std::unique_ptr<GuruWorld> &worldHolder()
{
    static std::unique_ptr<GuruWorld> w;
    return w;
}

GuruWorld &world()
{
    if (!worldHolder())
        worldHolder() = std::make_unique<GuruWorld>();
    return *worldHolder();
}

QQuickWindow *guruWindow() { return qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("guruDiscover"))); }

QQuickItem *grid(QQuickWindow *window)
{
    return BenchModelWorld::item(window, QStringLiteral("grid"));
}

int gridCount(QQuickWindow *window)
{
    QQuickItem *g = grid(window);
    return g ? g->property("count").toInt() : 0;
}

// Opens the window and waits for the frame that shows its cards; the time from the call
// in ms, or -1.
double openToCards()
{
    QElapsedTimer timer;
    timer.start();
    if (!Scenes::shared().open(QStringLiteral("guruDiscover")))
        return -1;
    QQuickWindow *window = guruWindow();
    FrameTimer frames(window);
    const double madeAt = double(timer.nsecsElapsed()) / 1e6;
    if (!frames.waitForFrameWhen([window] { return gridCount(window) >= listLength; }))
        return -1;
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
        QStringList parts;
        const QList<double> total = frames.durations();
        const QList<double> prep = frames.preparations();
        for (qsizetype i = 0; i < total.size(); ++i)
            parts << QStringLiteral("%1/%2").arg(prep[i], 0, 'f', 1).arg(total[i], 0, 'f', 1);
        fprintf(stderr, "made %.1f ms, frames (prepared/whole ms): %s, last swap %.1f\n", madeAt,
                qPrintable(parts.join(u' ')), frames.lastSwap());
    }
    return madeAt + frames.lastSwap();
}

void closeGuruWindow()
{
    delete guruWindow();
    BenchModelWorld::settle();
}

void BM_GuruWindowOpensWith60(benchmark::State &state)
{
    GuruWorld &w = world();
    if (!w.error.isEmpty()) {
        state.SkipWithError(qPrintable(w.error));
        return;
    }
    double worst = 0;
    double first = -1;
    for (auto _ : state) {
        const double ms = openToCards();
        if (ms < 0) {
            state.SkipWithError("the window did not show its cards");
            break;
        }
        if (first < 0)
            first = ms;
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            fprintf(stderr, "open %.1f ms\n", ms);
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        closeGuruWindow();
        state.ResumeTiming();
    }
    // The first window of the session also loads the window's QML types.
    state.counters["first_ms"] = first;
    state.counters["worst_ms"] = worst;
    state.counters["results"] = double(w.base.model().discover()->list().size());
    state.counters["songs"] = songCount;
    reportPeakMemory(state);
}

void BM_GuruGridScrollFrames(benchmark::State &state)
{
    GuruWorld &w = world();
    if (!w.error.isEmpty()) {
        state.SkipWithError(qPrintable(w.error));
        return;
    }
    if (openToCards() < 0) {
        state.SkipWithError("the window did not show its cards");
        return;
    }
    QQuickWindow *window = guruWindow();
    QQuickItem *g = grid(window);
    FrameTimer frames(window);
    // What a frame with nothing changed costs here: the renderer's floor.
    double idle = 0;
    for (int i = 0; i < 30; ++i)
        idle += std::max(0.0, frames.frameAfter([] {})) / 30.0;
    state.counters["idleFrame_ms"] = idle;
    QList<double> all;
    QList<double> prepared;
    for (auto _ : state) {
        // Down to the end and back up, 30 pixels a frame (a brisk wheel).
        const double end = g->property("contentHeight").toDouble() - g->height();
        const double top = g->property("originY").toDouble() - g->property("topMargin").toDouble();
        QList<double> steps;
        for (double y = top; y < end; y += 30)
            steps << y;
        for (double y = end; y > top; y -= 30)
            steps << y;
        double spent = 0;
        for (const double y : std::as_const(steps)) {
            double prep = 0;
            const double ms = frames.frameAfter([g, y] { g->setProperty("contentY", y); }, 3000, &prep);
            if (ms < 0) {
                state.SkipWithError("a scroll step drew no frame");
                return;
            }
            all << ms;
            prepared << prep;
            spent += ms;
        }
        state.SetIterationTime(spent / 1000.0 / double(std::max<qsizetype>(1, steps.size())));
    }
    BenchModelWorld::reportFrames(state, all, prepared);
    reportPeakMemory(state);
    closeGuruWindow();
}

} // namespace

BENCHMARK(BM_GuruWindowOpensWith60)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuruGridScrollFrames)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    const QVariantMap settings{{QStringLiteral("discoverLayout"), QStringLiteral("grid")},
                               {QStringLiteral("guruAutoDiscover"), false}};
    return BenchModelWorld::runBenchmarks(argc, argv, QStringLiteral("TavorinGuruWindowBench"), settings,
                                          [] { worldHolder().reset(); });
}
