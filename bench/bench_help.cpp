// The Help window over the main window (a library of 3,000 songs): opening it, from the
// call that opens it to its first frame on screen, the first time in the session (its
// QML types loaded), made anew, and shown again after it was closed (the app keeps it);
// one search keystroke over every topic in the help model (the topics filtered and the
// sidebar's groups rebuilt: the answer), and the same keystroke in the open window up to
// the frame that shows it (the sidebar's rows and the page's highlights redrawn). Run it
// under Xvfb with OpenGL through Mesa, as the window tests do:
//   xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb build/bench/bench_help
#include "benchmodelworld.h"
#include "frametimer.h"
#include "helpwindowmodel.h"
#include "scenes.h"
#include "syntheticlibrary.h"

#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// Typing "shuffle" one letter at a time, then starting over.
const QString typedWord = QStringLiteral("shuffle");

// The main window on a small library, as the app shows it before Help is asked for.
// Made at first use, gone before the application object.
std::unique_ptr<BenchModelWorld> &worldHolder()
{
    static std::unique_ptr<BenchModelWorld> w;
    return w;
}

BenchModelWorld &world()
{
    if (!worldHolder())
        worldHolder() = std::make_unique<BenchModelWorld>(3000);
    return *worldHolder();
}

QQuickWindow *helpWindow() { return qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("help"))); }

// Opens the window (made anew, or shown again); the time from the call to its first
// swapped frame in ms, or -1.
double openHelp()
{
    QElapsedTimer timer;
    timer.start();
    // A window already made is timed from the call; a new one from when it exists, the
    // time to make it added.
    std::unique_ptr<FrameTimer> frames;
    if (QQuickWindow *kept = helpWindow())
        frames = std::make_unique<FrameTimer>(kept);
    const double start = frames ? frames->now() : 0.0;
    if (!Scenes::shared().open(QStringLiteral("help")))
        return -1;
    const double made = frames ? 0.0 : double(timer.nsecsElapsed()) / 1e6;
    if (!frames)
        frames = std::make_unique<FrameTimer>(helpWindow());
    while (frames->frames() == 0 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (frames->frames() == 0)
        return -1;
    return made + frames->lastSwap() - start;
}

void reportOpen(benchmark::State &state, double ms, double &worst)
{
    worst = std::max(worst, ms);
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        fprintf(stderr, "open %.1f ms\n", ms);
    state.SetIterationTime(ms / 1000.0);
}

bool ready(benchmark::State &state)
{
    if (!world().error().isEmpty() || !world().mainWindow()) {
        state.SkipWithError("the main window did not load");
        return false;
    }
    return true;
}

// The first Help window of the session: its QML types are loaded and the window made.
void BM_HelpWindowFirstOpen(benchmark::State &state)
{
    if (!ready(state))
        return;
    double worst = 0;
    for (auto _ : state) {
        const double ms = openHelp();
        if (ms < 0) {
            state.SkipWithError("the Help window did not open");
            break;
        }
        reportOpen(state, ms, worst);
    }
    reportPeakMemory(state);
}

// A Help window made anew each time (the types already loaded).
void BM_HelpWindowOpens(benchmark::State &state)
{
    if (!ready(state))
        return;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        delete helpWindow();
        BenchModelWorld::settle();
        state.ResumeTiming();
        const double ms = openHelp();
        if (ms < 0) {
            state.SkipWithError("the Help window did not open");
            break;
        }
        reportOpen(state, ms, worst);
    }
    state.counters["worst_ms"] = worst;
    reportPeakMemory(state);
}

// The Help window closed and opened again, as the app keeps it.
void BM_HelpWindowReopens(benchmark::State &state)
{
    if (!ready(state))
        return;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (QQuickWindow *window = helpWindow())
            window->close();
        BenchModelWorld::settle();
        state.ResumeTiming();
        const double ms = openHelp();
        if (ms < 0) {
            state.SkipWithError("the Help window did not open again");
            break;
        }
        reportOpen(state, ms, worst);
    }
    state.counters["worst_ms"] = worst;
    reportPeakMemory(state);
}

void BM_HelpSearchKeystroke(benchmark::State &state)
{
    HelpWindowModel help;
    qsizetype typed = 0;
    for (auto _ : state) {
        typed = typed % typedWord.size() + 1;
        help.setQuery(typedWord.left(typed));
        benchmark::DoNotOptimize(help.groups());
    }
    reportPeakMemory(state);
}

void BM_HelpSearchKeystrokeToFrame(benchmark::State &state)
{
    if (!ready(state))
        return;
    const bool open = helpWindow() && helpWindow()->isVisible();
    if (!open && openHelp() < 0) {
        state.SkipWithError("the Help window did not open");
        return;
    }
    QQuickWindow *window = helpWindow();
    auto *help = window->findChild<HelpWindowModel *>();
    if (!help) {
        state.SkipWithError("no help model in the window");
        return;
    }
    FrameTimer frames(window);
    double worst = 0;
    qsizetype typed = 0;
    for (auto _ : state) {
        typed = typed % typedWord.size() + 1;
        const double ms = frames.frameAfter([help, typed] { help->setQuery(typedWord.left(typed)); });
        if (ms < 0) {
            state.SkipWithError("a keystroke drew no frame");
            return;
        }
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worstFrame_ms"] = worst;
    help->setQuery(QString());
    reportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_HelpWindowFirstOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelpWindowOpens)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelpWindowReopens)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelpSearchKeystroke)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_HelpSearchKeystrokeToFrame)->Iterations(70)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchModelWorld::runBenchmarks(argc, argv, QStringLiteral("TavorinHelpBench"), {}, [] {
        delete helpWindow();
        worldHolder().reset();
    });
}
