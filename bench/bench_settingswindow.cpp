// The Settings window and the mini player on a library of 100,000 songs, each opened as
// the app opens it (by its scene) to its first drawn frame, then closed; and what the
// mini player adds to the process's resident memory when it first opens over the main
// window and stays open. The model runs on the in-process Music stand-in with a song
// playing; offscreen platform, software renderer.
#include "scenes.h"
#include "syntheticlibrary.h"
#include "uibenchworld.h"

#include <QFile>
#include <QSettings>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr int songCount = 100000;

// Resident memory now, in MiB.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

struct SettingsWorld : UiBenchWorld
{
    QQuickWindow *main = nullptr;

    bool open(benchmark::State &state)
    {
        if (!UiBenchWorld::open(state, songCount))
            return false;
        // The main window, as at start, so the mini player opens over the app as it runs.
        if (!Scenes::shared().open(QStringLiteral("main")) || !(main = window(QStringLiteral("main")))) {
            state.SkipWithError("the main window did not open");
            return false;
        }
        settle(main);
        return true;
    }
};

SettingsWorld &world(benchmark::State &state) { return sharedWorld<SettingsWorld>(state); }

// Opens the scene, draws its first frame; the window is closed outside the timing.
void opens(benchmark::State &state, const QString &id)
{
    SettingsWorld &w = world(state);
    if (!w.model)
        return;
    for (auto _ : state) {
        if (!Scenes::shared().open(id)) {
            state.SkipWithError("the window did not open");
            break;
        }
        QQuickWindow *window = SettingsWorld::window(id);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window->grabWindow());
        state.PauseTiming();
        delete window;
        SettingsWorld::settle(nullptr);
        state.ResumeTiming();
    }
    state.counters["songs"] = songCount;
    reportPeakMemory(state);
}

// On each of its tabs (the window opens on the one remembered).
void BM_SettingsOpens(benchmark::State &state)
{
    static const QStringList tabs{QStringLiteral("Genre & Vibe"), QStringLiteral("Mini Player"),
                                  QStringLiteral("Background"),   QStringLiteral("Library"),
                                  QStringLiteral("Vibe Lookup"),  QStringLiteral("Accounts"),
                                  QStringLiteral("Log")};
    const QString tab = tabs.value(state.range(0));
    state.SetLabel(tab.toStdString());
    QSettings().setValue(QStringLiteral("settingsTab"), tab);
    opens(state, QStringLiteral("settings"));
}
void BM_MiniPlayerOpens(benchmark::State &state) { opens(state, QStringLiteral("mini")); }

// Resident memory with the main window drawn, then with the mini player open and drawn
// as well: the difference is what the mini player adds (freed pages handed back first,
// as the app does after its load).
void BM_MiniPlayerMemory(benchmark::State &state)
{
    SettingsWorld &w = world(state);
    if (!w.model)
        return;
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SettingsWorld::settle(w.main);
        malloc_trim(0);
        const double before = residentMiB();
        state.ResumeTiming();
        if (!Scenes::shared().open(QStringLiteral("mini"))) {
            state.SkipWithError("the mini player did not open");
            break;
        }
        QQuickWindow *mini = SettingsWorld::window(QStringLiteral("mini"));
        SettingsWorld::settle(mini);
        state.PauseTiming();
        malloc_trim(0);
        added = std::max(added, residentMiB() - before);
        delete mini;
        SettingsWorld::settle(w.main);
        state.ResumeTiming();
    }
    state.counters["addedMiB"] = added;
    reportPeakMemory(state);
}

} // namespace

// The first opening (the window's QML read and compiled once) is its own benchmark.
BENCHMARK(BM_MiniPlayerMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Name("BM_MiniPlayerMemory/first");
BENCHMARK(BM_SettingsOpens)->Unit(benchmark::kMillisecond)->MinTime(1.0)->DenseRange(0, 6);
BENCHMARK(BM_MiniPlayerOpens)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MiniPlayerMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv, "TavorinSettingsBench"); }
