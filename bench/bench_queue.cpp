// The queue engine's hot paths on a 100,000-song library: building Up Next from the
// matches of a selection, and what one tick does with the player's state once read.
#include "clock.h"
#include "queueengine.h"
#include "syntheticlibrary.h"

#include <QCoreApplication>

namespace {

// Rock or Pop, not Metal, three stars and more (the crowd's where the song has none),
// released 1965 to 2005.
FilterState selection()
{
    FilterState state;
    state.names = {{NameKey(QStringLiteral("Rock")), TriState::include},
                   {NameKey(QStringLiteral("Pop")), TriState::include},
                   {NameKey(QStringLiteral("Metal")), TriState::exclude}};
    state.ratings = {{Stars::three, TriState::include}, {Stars::four, TriState::include},
                     {Stars::five, TriState::include}};
    state.released = YearRange{1965, 2005};
    state.ratingSource = RatingSource::both;
    return state;
}

struct Fixture
{
    SyntheticLibrary library = SyntheticLibrary::make();
    VirtualClock clock;
    QueueEngine engine{&clock};

    Fixture()
    {
        engine.seedRandom(20260601);
        engine.loadLibrary(library.tracks);
        engine.setNameSections(library.sections);
        engine.setCrowd(library.crowdStars, library.crowdNames);
        engine.setFilter(selection());
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// A list of 100 made live in slot 0, as after a start.
void goLive(QueueEngine &engine)
{
    engine.becameLive(0, engine.buildList(engine.listSize(), std::nullopt));
}

} // namespace

// The 100 songs of a start (the matches are already known).
static void buildUpNext(benchmark::State &state)
{
    QueueEngine &engine = fixture().engine;
    for (auto _ : state) {
        const QList<Track> list = engine.buildList(engine.listSize(), std::nullopt);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["matches"] = benchmark::Counter(double(engine.matchCount()));
    reportPeakMemory(state);
}
BENCHMARK(buildUpNext)->Unit(benchmark::kMicrosecond);

// A changed selection: the matches of the whole library again, then Up Next.
static void filterChangeAndBuild(benchmark::State &state)
{
    QueueEngine &engine = fixture().engine;
    FilterState other = selection();
    for (auto _ : state) {
        other.cycle(Stars::two);
        engine.setFilter(other);
        const QList<Track> list = engine.buildList(engine.listSize(), std::nullopt);
        benchmark::DoNotOptimize(list.data());
    }
    engine.setFilter(selection());
    reportPeakMemory(state);
}
BENCHMARK(filterChangeAndBuild)->Unit(benchmark::kMillisecond);

// One tick in which the player has moved on to Up Next's first song: the song leaves Up
// Next, the edit state is recomputed and, every 90 songs or so, Up Next is refilled.
static void tickOnSongChange(benchmark::State &state)
{
    QueueEngine &engine = fixture().engine;
    goLive(engine);
    TwinQueue::State playing{0, std::nullopt, 0.0, 240.0, true, false};
    for (auto _ : state) {
        // Past the end of the live list the player would need the idle twin: start over.
        if (engine.liveIDs(engine.current()->id).size() < 2) {
            state.PauseTiming();
            goLive(engine);
            state.ResumeTiming();
        }
        playing.currentID = engine.upcoming().first().id;
        engine.tickBody(playing);
    }
    reportPeakMemory(state);
}
BENCHMARK(tickOnSongChange)->Unit(benchmark::kMicrosecond);

// A tick that finds the same song still playing.
static void tickSameSong(benchmark::State &state)
{
    QueueEngine &engine = fixture().engine;
    goLive(engine);
    const TwinQueue::State playing{0, engine.current()->id, 60.0, 240.0, true, false};
    for (auto _ : state)
        engine.tickBody(playing);
    reportPeakMemory(state);
}
BENCHMARK(tickSameSong)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
