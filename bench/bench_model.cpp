// The app model on a 100,000-song library: the library load once the player's reply has
// arrived (index, settings, palette, year counts, the engine's matches), and one pill
// click of the What-to-play panel to a new match count and the panel's name groups.
// Build in Release.

#include "appmodel.h"
#include "discoverkeys.h"
#include "palette.h"
#include "clock.h"
#include "queuesession.h"
#include "syntheticlibrary.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct Fixture
{
    QTemporaryDir folder;
    SyntheticLibrary library = SyntheticLibrary::make();
    VirtualClock clock;
    std::unique_ptr<AppModel> model;

    Fixture()
    {
        // Settings, user defaults and state files go to a folder of the run's own.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        AppModel::setDataFolder(folder.path() + QStringLiteral("/Tavorin"));
        QueueSession::setFolder(folder.path() + QStringLiteral("/Tavorin"));
        model = newModel();
        model->applyLibrary(library.tracks);
    }

    std::unique_ptr<AppModel> newModel()
    {
        auto made = std::make_unique<AppModel>(&clock);
        made->engine()->seedRandom(20260601);
        return made;
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

} // namespace

// From the songs as read to a loaded model: index entries, settings, palette and
// sections, year counts, versions, the engine's library and matches.
static void libraryLoadAfterReply(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        f.model->applyLibrary(f.library.tracks);
    state.counters["songs"] = benchmark::Counter(double(f.model->trackCount()));
    reportPeakMemory(state);
}
BENCHMARK(libraryLoadAfterReply)->Unit(benchmark::kMillisecond);

// The first load of a new model: nothing held yet to compare with or to free.
static void libraryFirstLoad(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<AppModel> model = f.newModel();
        state.ResumeTiming();
        model->applyLibrary(f.library.tracks);
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    reportPeakMemory(state);
}
BENCHMARK(libraryFirstLoad)->Unit(benchmark::kMillisecond);

// A reload after one song changed in the player: every load differs from the one before,
// so nothing held can be kept as it is.
static void libraryLoadOneSongChanged(benchmark::State &state)
{
    Fixture &f = fixture();
    QList<Track> changed = f.library.tracks;
    changed[changed.size() / 2].rating = (changed[changed.size() / 2].rating + 20) % 120;
    bool other = false;
    for (auto _ : state) {
        other = !other;
        f.model->applyLibrary(other ? changed : f.library.tracks);
    }
    f.model->applyLibrary(f.library.tracks);
    reportPeakMemory(state);
}
BENCHMARK(libraryLoadOneSongChanged)->Unit(benchmark::kMillisecond);

// The heaviest steps of the load on their own, to see where its time goes.

// The engine's library: index entries, the ID index, songs by ID, the selection index
// and the matches.
static void loadStepEngineLibrary(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        f.model->engine()->loadLibrary(f.library.tracks);
    reportPeakMemory(state);
}
BENCHMARK(loadStepEngineLibrary)->Unit(benchmark::kMillisecond);

// The palette's names and counts from the index entries.
static void loadStepPaletteNames(benchmark::State &state)
{
    Fixture &f = fixture();
    const QList<IndexedTrack> entries = f.model->engine()->library();
    for (auto _ : state)
        benchmark::DoNotOptimize(Palette::names(entries, f.model->tagDefinitions()));
    reportPeakMemory(state);
}
BENCHMARK(loadStepPaletteNames)->Unit(benchmark::kMillisecond);

// The index of the versions of each song.
static void loadStepVersionIndex(benchmark::State &state)
{
    Fixture &f = fixture();
    QList<Discover::VersionSource> songs;
    songs.reserve(f.library.tracks.size());
    for (const Track &track : std::as_const(f.library.tracks))
        songs.append({track.id, track.artist, track.title});
    for (auto _ : state)
        benchmark::DoNotOptimize(Discover::versionIndex(songs));
    reportPeakMemory(state);
}
BENCHMARK(loadStepVersionIndex)->Unit(benchmark::kMillisecond);

// One click on a genre pill: the selection steps (include, exclude, off), the engine
// recomputes its matches, and the panel reads the new count and its name groups.
static void pillClick(benchmark::State &state)
{
    Fixture &f = fixture();
    const NameKey genre(f.library.genres.first());
    f.model->setShown(Palette::defaultShown(f.model->names(), 10));
    int matches = 0;
    qsizetype groups = 0;
    for (auto _ : state) {
        f.model->cycleFilter(genre);
        matches = f.model->matchCount();
        groups = f.model->sectionedNames({}).size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["matches"] = benchmark::Counter(double(matches));
    reportPeakMemory(state);
}
BENCHMARK(pillClick)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
