// The library read of 23 columns from a 100,000-song library through the in-process Music
// stand-in: the script compiled and run against the simulated player, the reply built as
// descriptors, as the app's runner receives it.
#include "clock.h"
#include "heapcounter.h"
#include "libraryfile.h"
#include "musicstandin.h"
#include "standinbench.h"
#include "syntheticlibrary.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>

namespace {

// Reads every cell once, as a reply reader does, so that the reply is not just counted.
qsizetype touchEveryCell(const AppleEventDescriptor &reply)
{
    qsizetype cells = 0;
    for (qsizetype column = 1; column <= reply.numberOfItems(); ++column) {
        const AppleEventDescriptor values = *reply.descriptorAtIndex(column);
        for (qsizetype row = 1; row <= values.numberOfItems(); ++row) {
            const AppleEventDescriptor cell = *values.descriptorAtIndex(row);
            benchmark::DoNotOptimize(cell.descriptorType());
            ++cells;
        }
    }
    return cells;
}

void readLibraryInProcess(benchmark::State &state)
{
    StandInBench::application("bench_standin");
    VirtualClock clock;
    MusicStandIn standIn(&clock);
    if (!StandInBench::loadDemoLibrary(state, standIn, int(state.range(0))))
        return;
    const QString script = StandInBench::libraryReadScript();
    qsizetype rows = 0;
    for (auto _ : state) {
        const ScriptResult result = standIn.runScript(script);
        if (!result) {
            state.SkipWithError(qPrintable(result.error().message));
            break;
        }
        rows = result->descriptorAtIndex(1)->numberOfItems();
        if (state.range(1) != 0)
            benchmark::DoNotOptimize(touchEveryCell(*result));
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = benchmark::Counter(double(rows));
    reportPeakMemory(state);
}

// The reply's trip across the bus without the bus: the stand-in's serialisation and the
// app's decoding of the same 23-column reply.
void carryLibraryReply(benchmark::State &state)
{
    StandInBench::application("bench_standin");
    VirtualClock clock;
    MusicStandIn standIn(&clock);
    if (!StandInBench::loadDemoLibrary(state, standIn, int(state.range(0))))
        return;
    const ScriptResult reply = standIn.runScript(StandInBench::libraryReadScript());
    if (!reply) {
        state.SkipWithError(qPrintable(reply.error().message));
        return;
    }
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray serialised = reply->serialize();
        bytes = serialised.size();
        const auto decoded = AppleEventDescriptor::deserialize(serialised);
        if (!decoded) {
            state.SkipWithError("the reply did not decode");
            break;
        }
        benchmark::DoNotOptimize(decoded->numberOfItems());
    }
    state.counters["replyMiB"] = benchmark::Counter(double(bytes) / (1024.0 * 1024.0));
    reportPeakMemory(state);
}

// The stand-in's start with its own library file: the file read and parsed, then the
// library made from it, each timed by the thread's CPU time.
void loadLibraryFile(benchmark::State &state)
{
    StandInBench::application("bench_standin");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("library.json"));
    if (!LibraryFile::write(path, StandInBench::demoLibrary(int(state.range(0))))) {
        state.SkipWithError("cannot write the library file");
        return;
    }
    const auto cpuMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    };
    double readMs = 0;
    double loadMs = 0;
    qint64 heapPeak = 0;
    for (auto _ : state) {
        VirtualClock clock;
        MusicStandIn standIn(&clock);
        HeapCounter::resetPeaks();
        const qint64 heapBefore = HeapCounter::inUse();
        const double start = cpuMs();
        const auto json = LibraryFile::read(path);
        const double read = cpuMs();
        QString error;
        if (!json || !standIn.loadJson(*json, &error)) {
            state.SkipWithError("the library file did not load");
            break;
        }
        readMs += read - start;
        loadMs += cpuMs() - read;
        heapPeak = std::max(heapPeak, HeapCounter::peak(0) - heapBefore);
    }
    state.counters["read_cpu_ms"] = readMs / double(state.iterations());
    state.counters["load_cpu_ms"] = loadMs / double(state.iterations());
    state.counters["total_cpu_ms"] = (readMs + loadMs) / double(state.iterations());
    state.counters["fileMiB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    // The heap the load needs beyond what the process held before it (the library made
    // last included).
    state.counters["load_heap_peak_MiB"] = double(heapPeak) / (1024.0 * 1024.0);
    reportPeakMemory(state);
}

} // namespace

BENCHMARK(loadLibraryFile)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(carryLibraryReply)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Second argument: 0 runs the script only, 1 also reads every cell of the reply.
BENCHMARK(readLibraryInProcess)
    ->ArgNames({"songs", "readCells"})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
