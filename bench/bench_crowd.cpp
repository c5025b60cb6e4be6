// The crowd store's two heavy operations on 100,000 stored records: refitting every crowd
// score (goal: under 200 ms) and reading and writing crowd.json (goal: under 1 s each).
#include "crowdstore.h"
#include "syntheticlibrary.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

namespace {

const SyntheticLibrary &library()
{
    static const SyntheticLibrary instance = SyntheticLibrary::make();
    return instance;
}

const TracksByID &tracks()
{
    static const TracksByID byID(library().tracks);
    return byID;
}

// A record for every song, shaped as fetches leave them: most with numbers and tags, some
// not found, artist facts for every artist.
void fill(CrowdStore &store)
{
    quint64 seed = 88172645463325252ULL;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    const QDateTime fetched(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
    for (const Track &track : library().tracks) {
        CrowdRecord record;
        record.fetchedAt = fetched;
        record.lastfmChecked = true;
        if (next() % 10 != 0) {
            const qint64 listeners = qint64(next() % 2'000'000);
            record.listeners = listeners;
            record.playcount = listeners * qint64(2 + next() % 15);
            record.songTags = LastFm::TagMap{{track.genre.toLower(), 100}, {QStringLiteral("chill"), qint64(next() % 90)}};
        }
        if (next() % 3 != 0)
            record.appleGenre = track.genre;
        record.appleTries = 1;
        store.setRecord(record, track.id);
        if (!store.artists().contains(track.artist.toLower()))
            store.setArtist(LastFm::ArtistInfo{qint64(next() % 50'000'000), {{QStringLiteral("rock"), 100}}}, track.artist);
    }
}

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_crowd";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void recomputeScores(benchmark::State &state)
{
    CrowdStore store(QStringLiteral("/nonexistent/crowd.json"));
    fill(store);
    for (auto _ : state)
        store.recomputeScores(tracks());
    state.counters["scores"] = double(store.scores().size());
    reportPeakMemory(state);
}

// The refit after a fetch: one song's new numbers move the percentiles, so that most
// scores change and the score map is rewritten.
void recomputeScoresAfterFetch(benchmark::State &state)
{
    CrowdStore store(QStringLiteral("/nonexistent/crowd.json"));
    fill(store);
    store.recomputeScores(tracks());
    const QString id = library().tracks.first().id;
    CrowdRecord record = store.records().value(id);
    qint64 listeners = 0;
    for (auto _ : state) {
        record.listeners = listeners;
        listeners = listeners == 0 ? 3'000'000 : 0; // lowest, then highest
        store.setRecord(record, id);
        store.recomputeScores(tracks());
    }
    state.counters["scores"] = double(store.scores().size());
}

// The two halves of the refit: gathering the inputs from the store and the library, and
// the model's fit on them.
void gatherInputs(benchmark::State &state)
{
    CrowdStore store(QStringLiteral("/nonexistent/crowd.json"));
    fill(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.fitInputs(tracks()).entries.size());
}

void fitModel(benchmark::State &state)
{
    CrowdStore store(QStringLiteral("/nonexistent/crowd.json"));
    fill(store);
    const CrowdStore::FitInputs inputs = store.fitInputs(tracks());
    for (auto _ : state)
        benchmark::DoNotOptimize(CrowdModel::scored(inputs.entries, inputs.starCounts).scores.size());
}

void saveFile(benchmark::State &state)
{
    application();
    QTemporaryDir dir;
    CrowdStore store(dir.filePath(QStringLiteral("crowd.json")));
    fill(store);
    for (auto _ : state)
        store.save();
    state.counters["bytes"] = double(QFileInfo(store.path()).size());
    reportPeakMemory(state);
}

void loadFile(benchmark::State &state)
{
    application();
    QTemporaryDir dir;
    CrowdStore written(dir.filePath(QStringLiteral("crowd.json")));
    fill(written);
    written.save();
    for (auto _ : state) {
        CrowdStore store(written.path());
        store.load();
        benchmark::DoNotOptimize(store.records().size());
        if (store.records().size() != written.records().size())
            state.SkipWithError("the file did not load whole");
    }
    reportPeakMemory(state);
}

} // namespace

BENCHMARK(recomputeScores)->Unit(benchmark::kMillisecond);
BENCHMARK(recomputeScoresAfterFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(gatherInputs)->Unit(benchmark::kMillisecond);
BENCHMARK(fitModel)->Unit(benchmark::kMillisecond);
BENCHMARK(saveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(loadFile)->Unit(benchmark::kMillisecond);
