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

#include <sys/resource.h>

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

// The stand-in's start with its own library file, timed by the thread's CPU time. Second
// argument: 0 parses the file as one document and makes the library from its tree, 1 reads
// it track by track as the stand-in does.
void loadLibraryFile(benchmark::State &state)
{
    StandInBench::application("bench_standin");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("library.json"));
    if (!LibraryFile::write(path, StandInBench::demoLibrary(int(state.range(0))))) {
        state.SkipWithError("cannot write the library file");
        return;
    }
    const bool streamed = state.range(1) != 0;
    const auto cpuMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    };
    const auto minorFaults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return double(usage.ru_minflt);
    };
    double totalMs = 0;
    double faults = 0;
    qint64 heapPeak = 0;
    for (auto _ : state) {
        VirtualClock clock;
        MusicStandIn standIn(&clock);
        HeapCounter::resetPeaks();
        const qint64 heapBefore = HeapCounter::inUse();
        const double faultsBefore = minorFaults();
        const double start = cpuMs();
        QString error;
        bool loaded = false;
        if (streamed) {
            loaded = standIn.loadFile(path, &error);
        } else {
            const auto json = LibraryFile::read(path);
            loaded = json && standIn.loadJson(*json, &error);
        }
        if (!loaded) {
            state.SkipWithError("the library file did not load");
            break;
        }
        totalMs += cpuMs() - start;
        faults += minorFaults() - faultsBefore;
        heapPeak = std::max(heapPeak, HeapCounter::peak(0) - heapBefore);
    }
    state.counters["total_cpu_ms"] = totalMs / double(state.iterations());
    state.counters["minor_faults"] = faults / double(state.iterations());
    state.counters["fileMiB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    // The heap the load needs beyond what the process held before it (the library made
    // last included).
    state.counters["load_heap_peak_MiB"] = double(heapPeak) / (1024.0 * 1024.0);
    reportPeakMemory(state);
}

} // namespace

BENCHMARK(loadLibraryFile)
    ->ArgNames({"songs", "streamed"})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(carryLibraryReply)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Second argument: 0 runs the script only, 1 also reads every cell of the reply.
BENCHMARK(readLibraryInProcess)
    ->ArgNames({"songs", "readCells"})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
