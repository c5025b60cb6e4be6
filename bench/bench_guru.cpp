// One Guru Discover run from a seed on the 100,000-song demo library against the web
// stand-in's catalogue (and its Last.fm, when the session's keyring takes a key): the
// whole run, the time spent waiting on the services and the time the engine itself
// spends (context, merging, linking and ranking); and the heap: what the library and the
// stand-ins hold before the run, the most the run adds while the engine works on its own
// and while the stand-ins answer, and what the engine keeps after the run.
#include "applemusiccatalog.h"
#include "catalogdiscoversource.h"
#include "catalogmodule.h"
#include "clock.h"
#include "demolibrary.h"
#include "guruhost.h"
#include "gurudiscover.h"
#include "heapcounter.h"
#include "lastfm.h"
#include "lastfmmodule.h"
#include "lastfmsimilartracks.h"
#include "queueengine.h"
#include "artworkcache.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "syntheticlibrary.h"
#include "weblibrary.h"
#include "webstandin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>

namespace {

// The heap's phases: the engine on its own, or a request to a stand-in under way.
constexpr int enginePhase = 0;
constexpr int servicePhase = 1;

// Wall time during which at least one request to a service was under way.
struct WaitClock
{
    int inFlight = 0;
    QElapsedTimer timer;
    qint64 waitedNs = 0;
    void begin()
    {
        if (inFlight++ == 0) {
            timer.start();
            HeapCounter::setPhase(servicePhase);
        }
    }
    void end()
    {
        if (--inFlight == 0) {
            waitedNs += timer.nsecsElapsed();
            HeapCounter::setPhase(enginePhase);
        }
    }
};

double mebibytes(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

class TimedCatalog : public DiscoverCatalog
{
public:
    TimedCatalog(DiscoverCatalog &inner, WaitClock &wait) : m_inner(inner), m_wait(wait) {}
    template<class T>
    QCoro::Task<T> timed(QCoro::Task<T> task)
    {
        m_wait.begin();
        try {
            T value = co_await task;
            m_wait.end();
            co_return value;
        } catch (...) {
            m_wait.end();
            throw;
        }
    }
    QCoro::Task<bool> requestAuthorization() override { return timed(m_inner.requestAuthorization()); }
    QCoro::Task<QList<CatalogCandidate>> search(QString term, int limit) override { return timed(m_inner.search(term, limit)); }
    QCoro::Task<std::optional<Neighbourhood>> neighbourhood(QString id, int limit) override
    {
        return timed(m_inner.neighbourhood(id, limit));
    }
    QCoro::Task<QList<ArtistSongs>> similarArtistSongs(QString id, int ring, QSet<QString> ex, int limit) override
    {
        return timed(m_inner.similarArtistSongs(id, ring, ex, limit));
    }
    QCoro::Task<QString> createPlaylist(QString n, QString d, QStringList ids) override
    {
        return timed(m_inner.createPlaylist(n, d, ids));
    }
    QCoro::Task<> addToLibrary(QString id) override { co_await m_inner.addToLibrary(id); }

private:
    DiscoverCatalog &m_inner;
    WaitClock &m_wait;
};

class TimedSimilar : public SimilarTracksSource
{
public:
    TimedSimilar(SimilarTracksSource *inner, WaitClock &wait) : m_inner(inner), m_wait(wait) {}
    QCoro::Task<Reply> similarTracks(QString artist, QString title, int limit) override
    {
        if (!m_inner) {
            Reply none;
            none.noKey = true;
            co_return none;
        }
        m_wait.begin();
        Reply reply = co_await m_inner->similarTracks(artist, title, limit);
        m_wait.end();
        co_return reply;
    }

private:
    SimilarTracksSource *m_inner;
    WaitClock &m_wait;
};

class BenchHost : public GuruHost
{
public:
    explicit BenchHost(Clock *clock) : queue(clock) {}
    TracksByID library;
    QueueEngine queue;
    ArtworkCache artwork;
    const TracksByID &tracks() const override { return library; }
    std::optional<SongIdentity> songIdentity(const QString &) const override { return std::nullopt; }
    void forEachSongIdentity(const std::function<void(const QString &, const SongIdentity &)> &) const override {}
    std::optional<Track> nowPlaying() const override { return std::nullopt; }
    bool libraryIsLoaded() const override { return true; }
    QueueEngine *engine() const override { return const_cast<QueueEngine *>(&queue); }
    ArtworkCache *artworkCache() const override { return const_cast<ArtworkCache *>(&artwork); }
    void insertTrack(const Track &track) override { library.insert(track.id, track); }
    void flash(const QString &) override {}
};

template<class T>
void finish(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    auto drive = [&]() -> QCoro::Task<> {
        co_await task;
        done = true;
        loop.quit();
    };
    auto driving = drive();
    if (!done)
        loop.exec();
}

struct World
{
    SystemClock clock;
    QJsonObject json = DemoLibrary::generate(100'000, 1);
    WebLibrary webLibrary = WebLibrary::fromJson(json);
    WebStandIn standIn{&clock};
    CatalogModule *catalogModule = nullptr;
    std::unique_ptr<AppleMusicCatalog> catalog;
    std::unique_ptr<CatalogDiscoverSource> source;
    SecretStore secrets;
    std::unique_ptr<LastFm> lastfm;
    std::unique_ptr<LastFmSimilarTracks> similar;
    BenchHost host{&clock};
    QString seedID;

    World()
    {
        catalogModule = new CatalogModule(webLibrary, &clock);
        standIn.addModule(catalogModule);
        standIn.addModule(new LastFmModule(webLibrary));
        standIn.listen();
        const ServiceEndpoints endpoints = ServiceEndpoints::forStandIn(standIn.baseUrl());
        catalog = std::make_unique<AppleMusicCatalog>(endpoints.catalog(), nullptr, &clock);
        catalog->setTokens(AppleMusicCatalog::Tokens{QStringLiteral("developer"), QStringLiteral("user")});
        source = std::make_unique<CatalogDiscoverSource>(catalog.get());
        lastfm = std::make_unique<LastFm>(endpoints.lastfm(), &secrets, &clock);
        try {
            finish(lastfm->saveKey(QStringLiteral("0123456789abcdef0123456789abcdef")));
            similar = std::make_unique<LastFmSimilarTracks>(lastfm.get());
        } catch (...) {
            // No keyring in this session: Last.fm stays out of the run.
        }
        for (const QJsonValue &value : json.value(QStringLiteral("tracks")).toArray()) {
            const QJsonObject o = value.toObject();
            if (o.value(QStringLiteral("mediaKind")).toString() != QStringLiteral("kMdS"))
                continue;
            Track t;
            t.id = o.value(QStringLiteral("persistentID")).toString();
            t.title = o.value(QStringLiteral("name")).toString();
            t.artist = o.value(QStringLiteral("artist")).toString();
            t.album = o.value(QStringLiteral("album")).toString();
            t.duration = o.value(QStringLiteral("duration")).toDouble();
            t.rating = o.value(QStringLiteral("rating")).toInteger();
            if (const int year = o.value(QStringLiteral("year")).toInt(); year > 0)
                t.year = year;
            host.library.insert(t.id, t);
            if (seedID.isEmpty() && !catalogModule->data().twinOf(t.id).isEmpty())
                seedID = t.id;
        }
    }
};

void discoverFromSeed(benchmark::State &state)
{
    static World world;
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    double totalMs = 0, waitMs = 0;
    qsizetype pool = 0, list = 0;
    // Heap over what was in use before the run, the highest of all runs.
    const qint64 setup = HeapCounter::inUse();
    qint64 enginePeak = 0, servicePeak = 0, held = 0;
    for (auto _ : state) {
        const qint64 before = HeapCounter::inUse();
        HeapCounter::resetPeaks();
        WaitClock wait;
        TimedCatalog catalog(*world.source, wait);
        TimedSimilar similar(world.similar.get(), wait);
        GuruDiscover engine(&world.clock);
        engine.setHost(&world.host);
        engine.setCatalog(&catalog);
        engine.setSimilarTracks(&similar);
        engine.seedRandom(1);
        engine.setSeeds({world.host.library.value(world.seedID)});
        QElapsedTimer timer;
        timer.start();
        finish(engine.discover(true));
        totalMs += double(timer.nsecsElapsed()) / 1e6;
        waitMs += double(wait.waitedNs) / 1e6;
        pool = engine.pool().size();
        list = engine.list().size();
        enginePeak = std::max(enginePeak, HeapCounter::peak(enginePhase) - before);
        servicePeak = std::max(servicePeak, HeapCounter::peak(servicePhase) - before);
        held = std::max(held, HeapCounter::inUse() - before);
    }
    const double runs = double(state.iterations());
    state.counters["total_ms"] = totalMs / runs;
    state.counters["waiting_ms"] = waitMs / runs;
    state.counters["engine_ms"] = (totalMs - waitMs) / runs;
    state.counters["pool"] = double(pool);
    state.counters["list"] = double(list);
    state.counters["lastfm"] = world.similar ? 1 : 0;
    // The library (with its JSON) and the stand-ins' data, before any run.
    state.counters["setupHeap_MiB"] = mebibytes(setup);
    // The most a run adds while the engine works on its own (context, merging, linking,
    // ranking) and while a request is out (the stand-ins answering, the client reading).
    state.counters["engineHeapPeak_MiB"] = mebibytes(enginePeak);
    state.counters["serviceHeapPeak_MiB"] = mebibytes(servicePeak);
    // What the engine keeps after a run: pool, list, reserve and context.
    state.counters["engineHeld_MiB"] = mebibytes(held);
    reportPeakMemory(state);
}

} // namespace

BENCHMARK(discoverFromSeed)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
