// Picking Up Next from the matches: 100 at random with artist spacing, or in album order.
#include "filterengine.h"
#include "queueselector.h"
#include "syntheticlibrary.h"

#include <random>

using namespace Qt::StringLiterals;

namespace {

// Built once, on the first call, and shared by reference from then on. Callers fetch it before
// their timed loop, so generating and filtering the library is not measured.
const QList<IndexedTrack> &allMatches()
{
    static const QList<IndexedTrack> matches = [] {
        const SyntheticLibrary library = SyntheticLibrary::make();
        return FilterEngine::filter(library.index(), FilterState(), library.sections, library.crowdStars,
                                    library.crowdNames, library.originalYears);
    }();
    return matches;
}

const QList<IndexedTrack> &rockMatches()
{
    // Keeps the order of the full matches, and builds those first if no benchmark has asked for
    // them yet.
    static const QList<IndexedTrack> matches = [] {
        QList<IndexedTrack> rock;
        const NameKey key(u"Rock"_s);
        for (const IndexedTrack &song : allMatches()) {
            if (song.hasName(key))
                rock.append(song);
        }
        return rock;
    }();
    return matches;
}

// What the queue engine avoids mid-session: Up Next, the playing song and a few removed
// songs; songs played this session; songs heard in the last 12 hours.
QueueSelector::Avoiding sessionAvoiding(const QList<IndexedTrack> &pool, std::mt19937_64 &generator)
{
    QueueSelector::Avoiding avoiding;
    // One size per set in Avoiding, matched by index, so the two must stay equally long and in the
    // same order.
    const std::array sizes{121, 50, 2000};
    for (size_t set = 0; set < avoiding.size(); ++set) {
        // Draws may repeat a song, so these sizes are upper bounds. The modulo needs a pool that
        // is not empty.
        for (int i = 0; i < sizes[set]; ++i)
            avoiding[set].insert(pool.at(qsizetype(generator() % quint64(pool.size()))).id());
    }
    return avoiding;
}

void pickRandom(benchmark::State &state, const QList<IndexedTrack> &pool)
{
    // The fixed seed makes every run avoid the same songs. The avoided sets take 121 + 50 + 2000 =
    // 2171 draws before the first pick.
    std::mt19937_64 generator(20260601);
    const QueueSelector::Avoiding avoiding = sessionAvoiding(pool, generator);
    QStringList recentArtists;
    // Needs at least 10 songs in the pool; an artist may appear more than once.
    for (int i = 0; i < 10; ++i)
        recentArtists.append(pool.at(i).track().artist);
    for (auto _ : state) {
        const QList<Track> picked = QueueSelector::pickRandom(100, pool, avoiding, recentArtists, 3, generator);
        benchmark::DoNotOptimize(picked.data());
    }
    state.counters["pool"] = benchmark::Counter(double(pool.size()));
    reportPeakMemory(state);
}

} // namespace

static void pickRandomFromAll(benchmark::State &state)
{
    pickRandom(state, allMatches());
}
BENCHMARK(pickRandomFromAll)->Unit(benchmark::kMicrosecond);

static void pickRandomFromOneGenre(benchmark::State &state)
{
    pickRandom(state, rockMatches());
}
BENCHMARK(pickRandomFromOneGenre)->Unit(benchmark::kMicrosecond);

static void pickInOrderFromAll(benchmark::State &state)
{
    const QList<IndexedTrack> &pool = allMatches();
    // Starts from the middle of the pool: with 100,000 matches, the song at index 50,000.
    const std::optional<Track> after = pool.at(pool.size() / 2).track();
    for (auto _ : state) {
        // The empty braces mean that no songs are avoided here.
        const QList<Track> picked = QueueSelector::pickInOrder(100, pool, {}, after);
        benchmark::DoNotOptimize(picked.data());
    }
    reportPeakMemory(state);
}
BENCHMARK(pickInOrderFromAll)->Unit(benchmark::kMillisecond);
