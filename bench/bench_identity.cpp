// The song-identity finder over a 10,000-song library against the web stand-in's
// catalogue on a loopback socket: the library's links, the details of the linked songs
// (500 IDs per step, 100 per request, a few refused IDs halved out with the 0.3 s pauses
// on the virtual clock) and the catalogue search of the songs without a link. Reports
// songs per second and the time of each step.
#include "../tests/bridge/awaittask.h"
#include "applemusiccatalog.h"
#include "catalogmodule.h"
#include "clock.h"
#include "serviceendpoints.h"
#include "songidfinder.h"
#include "songidstore.h"
#include "syntheticlibrary.h"
#include "weblibrary.h"
#include "webstandin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks use this count, and the songs_per_second rate is worked out from it.
constexpr int songCount = 10'000;

// Every field comes from the index alone, so each run gets the same library. Song 42 has the ID
// 000000000001002A, the name "Song 42 Q" (42 % 26 = 16, the letter Q), the year 2002 and a
// duration of 182.
QJsonObject libraryJson()
{
    QJsonArray tracks;
    for (int i = 0; i < songCount; ++i) {
        tracks.append(QJsonObject{
            {QStringLiteral("persistentID"), QStringLiteral("%1").arg(0x10000 + i, 16, 16, QLatin1Char('0')).toUpper()},
            {QStringLiteral("name"), QStringLiteral("Song %1 %2").arg(i).arg(QChar(u'A' + i % 26))},
            {QStringLiteral("artist"), QStringLiteral("Artist %1").arg(i % 700)},
            {QStringLiteral("album"), QStringLiteral("Album %1").arg(i % 1100)},
            {QStringLiteral("genre"), QStringLiteral("Rock")},
            {QStringLiteral("year"), 1960 + i % 60},
            {QStringLiteral("duration"), 140.0 + i % 200},
            {QStringLiteral("mediaKind"), QStringLiteral("kMdS")}});
    }
    return {{QStringLiteral("tracks"), tracks}};
}

// The library and the tracks are built once; the server, catalogue client, store and finder are
// made anew in each iteration, so no run starts with the records of the one before.
void BM_IdentityFinder(benchmark::State &state)
{
    const WebLibrary library = WebLibrary::fromJson(libraryJson());
    // The finder's tracks are built from the same WebLibrary the catalogue module serves, so both
    // sides know a song by the same persistent ID.
    TracksByID tracks;
    for (qsizetype i = 0; i < library.songs.size(); ++i) {
        const WebSong &w = library.songs.at(i);
        Track t;
        t.id = w.persistentID;
        t.title = w.name;
        t.artist = w.artist;
        t.album = w.album;
        t.duration = w.duration;
        // Ratings run 0, 20, 40, 60, 80, 100 and start over at every sixth song.
        t.rating = (i * 20) % 120;
        tracks.insert(t.id, t);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // One clock is shared by the server, the catalogue client, the finder and the wait below.
        // It is declared first so that it outlives them.
        VirtualClock clock;
        WebStandIn standIn(&clock);
        auto *module = new CatalogModule(library, &clock);
        standIn.addModule(module);
        standIn.listen();
        // Takes the first ten different catalogue IDs whose song name ends in Q. They have to be
        // refused before the run starts, or its detail requests would meet no refusal.
        QSet<QString> refused;
        for (const auto &entry : module->data().library()) {
            if (!entry.catalogID.isEmpty() && refused.size() < 10 && entry.name.endsWith(u'Q'))
                refused.insert(entry.catalogID);
        }
        module->refuseSongIDs(refused);
        AppleMusicCatalog catalog(ServiceEndpoints::forStandIn(standIn.baseUrl()).catalog(), nullptr, &clock);
        catalog.setTokens(AppleMusicCatalog::Tokens{QStringLiteral("developer"), QStringLiteral("user")});
        QTemporaryDir folder;
        SongIDStore store;
        store.setFolder([&folder] { return folder.path(); });
        SongIDFinder finder(&catalog, &clock);
        finder.setLibrary([&tracks] { return tracks; }, [](const QString &) {});
        QElapsedTimer phaseTimer;
        QHash<int, qint64> phaseMs;
        SongIDFinder::Phase::Kind current = SongIDFinder::Phase::Kind::idle;
        // The first change of phase only starts the timer; each later one adds the time since the
        // last change to the phase being left. If searching starts 400 ms after fetchingDetails,
        // those 400 ms go to fetchingDetails. A signal that keeps the same kind is ignored, and a
        // phase entered twice adds up. This is real time, not the virtual clock's.
        QObject::connect(&finder, &SongIDFinder::phaseChanged, [&] {
            if (finder.phase().kind == current)
                return;
            if (phaseTimer.isValid())
                phaseMs[int(current)] += phaseTimer.restart();
            else
                phaseTimer.start();
            current = finder.phase().kind;
        });
        const qint64 virtualStart = clock.monotonicMs();
        state.ResumeTiming();

        awaitTask(finder.run(store, true, false), clock);

        state.PauseTiming();
        // Each iteration overwrites these counters, so the report shows the last run. A phase that
        // was never entered reads 0.
        state.counters["links_ms"] = double(phaseMs.value(int(SongIDFinder::Phase::Kind::readingLibrary)));
        state.counters["details_ms"] = double(phaseMs.value(int(SongIDFinder::Phase::Kind::fetchingDetails)));
        state.counters["search_ms"] = double(phaseMs.value(int(SongIDFinder::Phase::Kind::searching)));
        state.counters["requests"] = double(module->requests().size());
        state.counters["searches"] = double(std::ranges::count_if(
            module->requests(), [](const WebRequest &r) { return r.path.endsWith(QLatin1StringView("search")); }));
        // How far the virtual clock moved during the run, which is no part of the measured time.
        state.counters["virtual_pause_ms"] = double(clock.monotonicMs() - virtualStart);
        state.counters["records"] = double(store.records().size());
        // The timer has to be running again before the next pass, which begins by pausing it.
        state.ResumeTiming();
    }
    // The total is divided by the elapsed time: two iterations make 20,000 songs, so 8 s would
    // give 2,500 per second.
    state.counters["songs_per_second"] = benchmark::Counter(double(songCount) * double(state.iterations()),
                                                             benchmark::Counter::kIsRate);
    reportPeakMemory(state);
}
// Real time is used because CPU time would leave out the waits on the socket.
BENCHMARK(BM_IdentityFinder)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// One save of song-ids.json with 10,000 detailed records: the run saves after every
// details step and every 50 searched songs.
void BM_SaveSongIDs(benchmark::State &state)
{
    QTemporaryDir folder;
    SongIDStore store;
    store.setFolder([&folder] { return folder.path(); });
    QHash<QString, SongIDRecord> records;
    // A fixed date keeps the records the same in every run; the days counted back from it reach
    // January 1999 at the last song.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < songCount; ++i) {
        records.insert(QStringLiteral("%1").arg(0x10000 + i, 16, 16, QLatin1Char('0')).toUpper(),
                       SongIDRecord{QString::number(1'000'000'000 + i), QStringLiteral("USABC%1").arg(i),
                                    SongIDRecord::Source::library, MatchConfidence::sure, false,
                                    QStringLiteral("Song %1").arg(i), QStringLiteral("Artist %1").arg(i % 700),
                                    QStringLiteral("Album %1").arg(i % 1100), now.addDays(-i), QStringList{QStringLiteral("Rock")},
                                    now});
    }
    // The records are set before the loop, so only save() is timed, with the same 10,000 records
    // and folder on each pass.
    store.setRecords(records);
    for (auto _ : state)
        store.save();
    reportPeakMemory(state);
}
BENCHMARK(BM_SaveSongIDs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object comes first because the sockets need Qt's event handling, and it
    // outlives every benchmark. It has no GUI, so no display is needed.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
