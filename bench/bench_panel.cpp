// One pill click in the What-to-play panel on a library of 100,000 songs: the model's new
// filter and match recount, the panel's models and QML bindings brought up to date, and
// (second benchmark) a whole frame of the main window drawn. Runs on the offscreen
// platform with the software renderer, the model on the in-process Music stand-in.
#include "benchmodelworld.h"
#include "namegroupsmodel.h"
#include "syntheticlibrary.h"

#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int songCount = 100000;

struct PanelWorld
{
    std::unique_ptr<BenchModelWorld> base;
    AppModel *model = nullptr;
    QQuickWindow *window = nullptr;
    NameGroupsModel *groups = nullptr;
    QStringList keys; // the shown genres the clicks go to

    bool open(benchmark::State &state)
    {
        base = std::make_unique<BenchModelWorld>(songCount);
        if (!base->error().isEmpty() || base->model().trackCount() != songCount) {
            state.SkipWithError("the library did not load");
            return false;
        }
        model = &base->model();
        QQmlApplicationEngine &engine = base->engine();
        engine.setInitialProperties({{QStringLiteral("appModel"), QVariant::fromValue<QObject *>(model)}});
        engine.load(QUrl(QStringLiteral("qrc:/Tavorin/Ui/shell/Main.qml")));
        window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        groups = window ? window->findChild<NameGroupsModel *>() : nullptr;
        if (!groups) {
            state.SkipWithError("the main window did not load");
            return false;
        }
        for (const NameKey &key : model->shownNames(QStringLiteral("Genre")).mid(0, 4))
            keys << key.rawValue();
        settle();
        return true;
    }
    // Runs what the click queued: the model's handler, the panel's refresh, the bindings.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

PanelWorld &world(benchmark::State &state) { return sharedWorld<PanelWorld>(state); }

void clickPill(PanelWorld &w, std::size_t i)
{
    // Each pill steps off → green → red → off, so the clicks keep changing the filter.
    w.groups->cycleName(w.keys[int(i % std::size_t(w.keys.size()))]);
    PanelWorld::settle();
}

void BM_PillClickToUpdatedPanel(benchmark::State &state)
{
    PanelWorld &w = world(state);
    if (!w.window)
        return;
    std::size_t i = 0;
    for (auto _ : state)
        clickPill(w, i++);
    benchmark::DoNotOptimize(w.model->matchCount());
    state.counters["songs"] = songCount;
    reportPeakMemory(state);
}

// The model's share alone: the filter write and the match recount, no view updated.
void BM_PillClickModelOnly(benchmark::State &state)
{
    PanelWorld &w = world(state);
    if (!w.window)
        return;
    std::size_t i = 0;
    for (auto _ : state)
        w.model->cycleFilter(NameKey::fromRawValue(w.keys[int(i++ % std::size_t(w.keys.size()))]));
    PanelWorld::settle();
    state.counters["songs"] = songCount;
}

void BM_PillClickToDrawnFrame(benchmark::State &state)
{
    PanelWorld &w = world(state);
    if (!w.window)
        return;
    std::size_t i = 0;
    for (auto _ : state) {
        clickPill(w, i++);
        const QImage frame = w.window->grabWindow(); // polish, sync and render one frame
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["songs"] = songCount;
    reportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_PillClickToUpdatedPanel)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PillClickModelOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PillClickToDrawnFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv, "TavorinPanelBench"); }
