// The app's library load: a full read of a 100,000-song library through the script
// runner into Track records, against the in-process Music stand-in. One iteration is
// what a load costs: the runner's worker runs the 23-column script in the stand-in and
// converts the reply, the caller resumes with the records.
#include "applescriptrunner.h"
#include "clock.h"
#include "libraryreader.h"
#include "musicstandin.h"
#include "standinbench.h"
#include "syntheticlibrary.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <memory>
#include <optional>

namespace {

// Drives the read to its end in a nested event loop, as an awaiting caller's thread would.
std::optional<QList<Track>> readLibrary()
{
    QEventLoop loop;
    std::optional<QList<Track>> tracks;
    bool done = false;
    auto drive = [&]() -> QCoro::Task<> {
        try {
            tracks = co_await LibraryReader::tracks();
        } catch (...) {
            tracks.reset();
        }
        done = true;
        loop.quit();
    };
    auto driving = drive();
    if (!done)
        loop.exec();
    return tracks;
}

void readLibraryIntoTracks(benchmark::State &state)
{
    StandInBench::application("bench_libraryread");
    const int songs = int(state.range(0));
    VirtualClock clock;
    auto standIn = std::make_shared<MusicStandIn>(&clock);
    if (!StandInBench::loadDemoLibrary(state, *standIn, songs))
        return;
    reportPeakMemory(state);
    const double libraryMiB = state.counters["peakRSS_MiB"];
    AppleScriptRunner::shared().setHost(standIn);

    qsizetype read = 0;
    for (auto _ : state) {
        const std::optional<QList<Track>> tracks = readLibrary();
        if (!tracks) {
            state.SkipWithError("the library read failed");
            break;
        }
        read = tracks->size();
        benchmark::DoNotOptimize(tracks->constData());
    }
    AppleScriptRunner::shared().setHost(nullptr);

    state.SetItemsProcessed(state.iterations() * read);
    state.counters["songs"] = benchmark::Counter(double(read));
    reportPeakMemory(state);
    // The stand-in's library is part of the process; what the read adds on top of it.
    state.counters["libraryLoaded_MiB"] = benchmark::Counter(libraryMiB);
}

// The two halves of one read, to see where the time goes: the stand-in running the
// script and building its reply, and the conversion of that reply into records.
void runLibraryScript(benchmark::State &state)
{
    StandInBench::application("bench_libraryread");
    VirtualClock clock;
    MusicStandIn standIn(&clock);
    if (!StandInBench::loadDemoLibrary(state, standIn, int(state.range(0))))
        return;
    const QString source = LibraryReader::librarySource();
    for (auto _ : state) {
        const ScriptResult reply = standIn.runScript(source);
        if (!reply) {
            state.SkipWithError(qPrintable(reply.error().message));
            break;
        }
        benchmark::DoNotOptimize(reply->numberOfItems());
    }
    reportPeakMemory(state);
}

void convertLibraryReply(benchmark::State &state)
{
    StandInBench::application("bench_libraryread");
    std::optional<AppleEventDescriptor> reply;
    {
        VirtualClock clock;
        MusicStandIn standIn(&clock);
        if (!StandInBench::loadDemoLibrary(state, standIn, int(state.range(0))))
            return;
        ScriptResult result = standIn.runScript(LibraryReader::librarySource());
        if (!result) {
            state.SkipWithError(qPrintable(result.error().message));
            return;
        }
        reply = std::move(*result);
    }
    qsizetype read = 0;
    for (auto _ : state) {
        const QList<Track> tracks = LibraryReader::tracksFromReply(*reply);
        read = tracks.size();
        benchmark::DoNotOptimize(tracks.constData());
    }
    state.SetItemsProcessed(state.iterations() * read);
    reportPeakMemory(state);
}

} // namespace

// The whole read first, so that its peak memory is its own.
BENCHMARK(readLibraryIntoTracks)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(runLibraryScript)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(convertLibraryReply)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
