// Building the index entries of a whole library, as the app does after every load.
#include "syntheticlibrary.h"

static void indexBuild(benchmark::State &state)
{
    static const SyntheticLibrary library = SyntheticLibrary::make();
    for (auto _ : state) {
        QList<IndexedTrack> entries = library.index();
        benchmark::DoNotOptimize(entries.data());
        state.PauseTiming();
        entries = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * library.tracks.size());
    reportPeakMemory(state);
}
BENCHMARK(indexBuild)->Unit(benchmark::kMillisecond);
