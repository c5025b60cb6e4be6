// The queue engine's hot paths on a 100,000-song library: building Up Next from the
// matches of a selection, and what one tick does with the player's state once read (the
// state script itself is not part of it).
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

    // A list made live in slot 0, as after a start or a switch. Becoming live cancels the
    // one-second rebuild that a refill leaves sleeping; letting the clock run then ends it,
    // so no timed task piles up (and none ever reaches the player).
    void goLive(const QList<Track> &list)
    {
        engine.becameLive(0, list);
        clock.advance(2000);
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// What the player reports while it plays a song of the live twin.
TwinQueue::State playing(const QString &id, double position = 0.0)
{
    return TwinQueue::State{0, id, position, 240.0, true, false};
}

} // namespace

// The 100 songs of a start from the known matches of the selection (arg 0) or of the whole
// library, no selection (arg 1). Nothing has been played yet: every song is fresh.
static void buildUpNext(benchmark::State &state)
{
    QueueEngine &engine = fixture().engine;
    engine.setFilter(state.range(0) == 0 ? selection() : FilterState());
    for (auto _ : state) {
        const QList<Track> list = engine.buildList(engine.listSize(), std::nullopt);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["matches"] = benchmark::Counter(double(engine.matchCount()));
    engine.setFilter(selection());
    reportPeakMemory(state);
}
BENCHMARK(buildUpNext)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A changed selection: the matches of the whole library again, then the 100 songs.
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
    state.counters["matches"] = benchmark::Counter(double(engine.matchCount()));
    reportPeakMemory(state);
}
BENCHMARK(filterChangeAndBuild)->Unit(benchmark::kMillisecond);

// Ticks as the player moves through a list of 100: the song leaves Up Next and the edit
// state is recomputed; once in every 90 songs or so Up Next runs low and is refilled.
static void tickOnSongChange(benchmark::State &state)
{
    Fixture &f = fixture();
    QueueEngine &engine = f.engine;
    const QList<Track> list = engine.buildList(engine.listSize(), std::nullopt);
    f.goLive(list);
    for (auto _ : state) {
        // Past the end of the live list the player would need the idle twin: start over.
        if (engine.liveIDs(engine.current()->id).size() < 2) {
            state.PauseTiming();
            f.goLive(list);
            state.ResumeTiming();
        }
        engine.tickBody(playing(engine.upcoming().first().id));
    }
    state.counters["liveList"] = benchmark::Counter(double(list.size()));
    reportPeakMemory(state);
}
BENCHMARK(tickOnSongChange)->Unit(benchmark::kMicrosecond);

// The dearest tick: the player moves on, Up Next drops below 10 songs and 90 songs are
// built and appended after its last one.
static void tickWithRefill(benchmark::State &state)
{
    Fixture &f = fixture();
    QueueEngine &engine = f.engine;
    const QList<Track> list = engine.buildList(11, std::nullopt);
    qsizetype refilled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.goLive(list); // the playing song and 10 after it
        state.ResumeTiming();
        engine.tickBody(playing(list.at(1).id));
        refilled = engine.upcoming().size();
    }
    state.counters["upNextAfter"] = benchmark::Counter(double(refilled));
    reportPeakMemory(state);
}
BENCHMARK(tickWithRefill)->Unit(benchmark::kMicrosecond);

// A tick that finds the same song still playing (a pause, a seek, a notification).
static void tickSameSong(benchmark::State &state)
{
    Fixture &f = fixture();
    QueueEngine &engine = f.engine;
    f.goLive(engine.buildList(engine.listSize(), std::nullopt));
    const TwinQueue::State same = playing(engine.current()->id, 60.0);
    for (auto _ : state)
        engine.tickBody(same);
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
