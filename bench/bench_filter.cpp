// One What-to-play evaluation over the whole library.
#include "syntheticlibrary.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const SyntheticLibrary &library()
{
    static const SyntheticLibrary instance = SyntheticLibrary::make();
    return instance;
}

const QList<IndexedTrack> &songs()
{
    static const QList<IndexedTrack> entries = library().index();
    return entries;
}

// Three wanted genres, two wanted vibes, a refused genre and vibe, stars, release and
// added years.
FilterState busySelection(RatingSource source)
{
    FilterState state;
    for (const char *name : {"Rock", "Pop", "Electronic", "Happy", "Energetic"})
        state.names.insert(NameKey(QString::fromLatin1(name)), TriState::include);
    for (const char *name : {"Metal", "Melancholic"})
        state.names.insert(NameKey(QString::fromLatin1(name)), TriState::exclude);
    state.ratings = {{Stars::three, TriState::include}, {Stars::four, TriState::include},
                     {Stars::five, TriState::include}, {Stars::one, TriState::exclude}};
    state.released = YearRange{1965, 2005};
    state.added = YearRange{2008, 2026};
    state.ratingSource = source;
    return state;
}

void run(benchmark::State &state, const FilterState &selection)
{
    const SyntheticLibrary &lib = library();
    const QList<IndexedTrack> &entries = songs();
    qsizetype matched = 0;
    for (auto _ : state) {
        const QList<IndexedTrack> result = FilterEngine::filter(entries, selection, lib.sections, lib.crowdStars,
                                                                lib.crowdNames, lib.originalYears);
        matched = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["matches"] = benchmark::Counter(double(matched));
    state.SetItemsProcessed(state.iterations() * entries.size());
    reportPeakMemory(state);
}

} // namespace

static void filterMine(benchmark::State &state)
{
    run(state, busySelection(RatingSource::mine));
}
BENCHMARK(filterMine)->Unit(benchmark::kMillisecond);

static void filterBothWithCrowd(benchmark::State &state)
{
    run(state, busySelection(RatingSource::both));
}
BENCHMARK(filterBothWithCrowd)->Unit(benchmark::kMillisecond);

static void filterNoVibeAndOriginalYears(benchmark::State &state)
{
    FilterState selection = busySelection(RatingSource::both);
    selection.none = QMap<QString, TriState>{{u"Vibe"_s, TriState::include}, {u"Origin"_s, TriState::exclude}};
    selection.useOriginalYear = true;
    run(state, selection);
}
BENCHMARK(filterNoVibeAndOriginalYears)->Unit(benchmark::kMillisecond);

static void filterDiscover(benchmark::State &state)
{
    run(state, busySelection(RatingSource::discover));
}
BENCHMARK(filterDiscover)->Unit(benchmark::kMillisecond);

// Crowd data that is new at every pass (the passes above reuse what the first one laid out
// of the same maps): laying it out again is part of the time.
static void filterBothNewCrowdData(benchmark::State &state)
{
    const SyntheticLibrary &lib = library();
    const QList<IndexedTrack> &entries = songs();
    const FilterState selection = busySelection(RatingSource::both);
    // The maps of the pass before stay alive until the next copy is made, so that freeing
    // them is not timed.
    FilterEngine::CrowdStars stars;
    FilterEngine::CrowdNames names;
    FilterEngine::CrowdStars previousStars;
    FilterEngine::CrowdNames previousNames;
    qsizetype matched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        previousStars = std::exchange(stars, lib.crowdStars);
        previousNames = std::exchange(names, lib.crowdNames);
        stars.detach();
        names.detach();
        state.ResumeTiming();
        const QList<IndexedTrack> result =
            FilterEngine::filter(entries, selection, lib.sections, stars, names, lib.originalYears);
        matched = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["matches"] = benchmark::Counter(double(matched));
    state.SetItemsProcessed(state.iterations() * entries.size());
    reportPeakMemory(state);
}
BENCHMARK(filterBothNewCrowdData)->Unit(benchmark::kMillisecond);

// The default selection: nearly every song passes and is copied into the result.
static void filterDefault(benchmark::State &state)
{
    run(state, FilterState());
}
BENCHMARK(filterDefault)->Unit(benchmark::kMillisecond);
