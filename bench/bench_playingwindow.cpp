// The main window left on screen while Music plays, nothing touched (a library of 3,000
// songs, Feeding's first song playing): the processor time the whole process spends in a
// minute of it (every thread, the rasteriser's included), as the benchmark's time, and the
// frames the window draws a second. At 1280×800 and maximised on a 1920×1080 screen; at
// the app's own pace for the decorations that move all the time (the Guru badge's aurora
// and sparkles, the backdrop's glow and drifting texts) and, for comparison in the same
// run, at 30 steps a second. Run it under Xvfb with OpenGL through Mesa, as the window tests
// do, on a screen large enough to maximise:
//   scripts/on-xvfb -s 1920x1080x24 env QT_QPA_PLATFORM=xcb build-bench/bench/bench_playingwindow
// BENCH_PLAYING_SECONDS sets how long each case is measured (15 s unless told).
#include "benchmodelworld.h"
#include "motion.h"
#include "renderloop.h"
#include "syntheticlibrary.h"

#include <QAtomicInt>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

constexpr int songCount = 3000;
constexpr int smoothPace = 34; // ms: 30 steps a second, as a GPU draws them

std::unique_ptr<BenchModelWorld> &worldHolder()
{
    static std::unique_ptr<BenchModelWorld> w;
    return w;
}

// The process's processor time so far, user and system, every thread: seconds.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The main window with the first song of the library playing; null (and the benchmark's
// error) when it did not come up.
QQuickWindow *playingWindow(benchmark::State &state)
{
    if (!worldHolder()) {
        // Where the app's windows draw on this machine (before the first window is made).
        RenderLoop::chooseForThisMachine();
        worldHolder() = std::make_unique<BenchModelWorld>(songCount);
        BenchModelWorld &w = *worldHolder();
        if (!w.error().isEmpty() || !w.mainWindow()) {
            state.SkipWithError("the main window did not load (run under Xvfb with QT_QPA_PLATFORM=xcb)");
            return nullptr;
        }
        QStringList ids = w.model().tracks().keys();
        std::ranges::sort(ids);
        const QString id = ids.value(0);
        w.standIn().withModel([id](PlayerModel &player) {
            const int slot = player.librarySlotsWithPersistentID(id).value(0, -1);
            player.playPlaylist(player.libraryPlaylistID(), player.trackAtSlot(slot).databaseID);
        });
        QCoro::waitFor(w.model().nowPlayingChanged(NowPlayingInfo{id, {}, {}, {}, QStringLiteral("Playing")}));
    }
    QQuickWindow *window = worldHolder()->mainWindow();
    if (!window)
        state.SkipWithError("the main window did not load");
    return window;
}

// state.range(0): 0 the window at 1280×800, 1 maximised; state.range(1): 0 the app's own
// pace, 1 thirty steps a second.
void BM_PlayingWindow(benchmark::State &state)
{
    QQuickWindow *window = playingWindow(state);
    if (!window)
        return;
    const bool maximised = state.range(0) == 1;
    const bool smooth = state.range(1) == 1;
    const int ownPace = Motion::ambientInterval();
    Motion::setAmbientInterval(smooth ? smoothPace : ownPace);
    const QSize wanted = maximised ? window->screen()->availableSize() : QSize(1280, 800);
    if (maximised) {
        window->showMaximized();
        // Without a window manager (a bare Xvfb) nothing maximises it: it takes the
        // screen's free area itself.
        if (!QTest::qWaitFor([&] { return window->size() == wanted; }, 2000))
            window->setGeometry(window->screen()->availableGeometry());
    } else {
        window->showNormal();
        window->resize(wanted);
    }
    if (!QTest::qWaitFor([&] { return window->size() == wanted; }, 10000)) {
        state.SkipWithError(qPrintable(QStringLiteral("the window is %1×%2, not %3×%4")
                                           .arg(window->width())
                                           .arg(window->height())
                                           .arg(wanted.width())
                                           .arg(wanted.height())));
        Motion::setAmbientInterval(ownPace);
        return;
    }
    QAtomicInt frames;
    const QMetaObject::Connection counting = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&frames] { frames.fetchAndAddRelaxed(1); }, Qt::DirectConnection);
    const int seconds = qEnvironmentVariableIsSet("BENCH_PLAYING_SECONDS")
        ? std::max(1, qEnvironmentVariableIntValue("BENCH_PLAYING_SECONDS"))
        : 15;
    double perMinute = 0;
    double framesPerSecond = 0;
    for (auto _ : state) {
        // The change of size and pace settled first.
        QTest::qWait(2000);
        const int framesBefore = frames.loadRelaxed();
        const qint64 stepsBefore = AmbientClock::steps();
        const double before = processorSeconds();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(seconds * 1000);
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        const double used = processorSeconds() - before;
        perMinute = used * 60.0 / elapsed;
        framesPerSecond = double(frames.loadRelaxed() - framesBefore) / elapsed;
        state.SetIterationTime(perMinute);
        state.counters["steps_per_s"] = double(AmbientClock::steps() - stepsBefore) / elapsed;
    }
    QObject::disconnect(counting);
    Motion::setAmbientInterval(ownPace);
    state.SetLabel(QStringLiteral("%1×%2, %3 ms steps")
                       .arg(window->width())
                       .arg(window->height())
                       .arg(smooth ? smoothPace : ownPace)
                       .toStdString());
    state.counters["core"] = perMinute / 60.0;
    state.counters["frames_per_s"] = framesPerSecond;
    state.counters["cpu_ms_per_frame"] = framesPerSecond > 0 ? perMinute / 60.0 * 1000.0 / framesPerSecond : 0;
    reportPeakMemory(state);
}

} // namespace

// The time reported is processor seconds per minute of playing.
BENCHMARK(BM_PlayingWindow)
    ->ArgNames({"maximised", "thirtyASecond"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return BenchModelWorld::runBenchmarks(argc, argv, QStringLiteral("TavorinPlayingWindowBench"), {},
                                          [] { worldHolder().reset(); });
}
