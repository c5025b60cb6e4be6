// Original years of 1,000 songs: the fetcher asks the web stand-in's MusicBrainz module on a
// loopback socket, one song at a time, on the virtual clock, so the 1.1-second spacing costs
// no real time. The wall time is the work outside the spacing waits: requests, answers,
// filtering, saves and the log. Build in Release.

#include "musicbrainzmodule.h"
#include "originalyearfetcher.h"
#include "serviceendpoints.h"
#include "syntheticlibrary.h"
#include "webstandin.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int songCount = 1000;

// Song n is the same in each run, and 97 and 211 share no factor, so no two of the 1,000 songs
// have the same artist and album together. Song 100 gets Artist 3, Album 100 (Remastered) and the
// year 2005 + 10 = 2015.
Track song(int n)
{
    Track track;
    // Sixteen upper-case hexadecimal digits padded with zeros: song 26 becomes 000000000000001A.
    track.id = QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0')).toUpper();
    track.title = QStringLiteral("Bench Song %1").arg(n);
    track.artist = QStringLiteral("Artist %1").arg(n % 97);
    track.album = QStringLiteral("Album %1 (Remastered)").arg(n % 211);
    track.year = 2005 + n % 15;
    return track;
}

// The same songs as the stand-in's library, which derives their recordings.
WebLibrary library(const QList<Track> &tracks)
{
    QJsonArray list;
    // The year is read without a check, so each track passed in must have one, as those from
    // song() do.
    for (const Track &track : tracks)
        list.append(QJsonObject{{QStringLiteral("persistentID"), track.id},
                                {QStringLiteral("name"), track.title},
                                {QStringLiteral("artist"), track.artist},
                                {QStringLiteral("album"), track.album},
                                {QStringLiteral("year"), *track.year},
                                {QStringLiteral("mediaKind"), QStringLiteral("kMdS")}});
    return WebLibrary::fromJson(QJsonObject{{QStringLiteral("tracks"), list}});
}

// Stores nothing and finishes at once, naming Comments as the place saved to, so a save costs only
// the fetcher's own part.
QCoro::Task<std::optional<QString>> saveToYear(Track, int) { co_return QStringLiteral("Comments"); }

} // namespace

static void originalYearsOfThousandSongs(benchmark::State &state)
{
    QList<Track> tracks;
    for (int n = 0; n < songCount; ++n)
        tracks.append(song(n));
    VirtualClock clock;
    WebStandIn standIn(&clock);
    auto *module = new MusicBrainzModule(library(tracks));
    standIn.addModule(module);
    standIn.listen();
    MusicBrainz client(ServiceEndpoints::forStandIn(standIn.baseUrl()).musicbrainz(), &clock);
    qint64 virtualMs = 0;
    qsizetype items = 0;
    qsizetype saved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        module->clearRequests();
        OriginalYearFetcher fetcher;
        fetcher.setClient(&client);
        fetcher.setClock(&clock);
        const qint64 start = clock.monotonicMs();
        state.ResumeTiming();
        fetcher.start(tracks, true, saveToYear);
        while (fetcher.state() == OriginalYearFetcher::State::running) {
            // Sleepers come first: virtual time moves only when this loop moves it, so blocking
            // for events while the fetcher sleeps could wait for ever. With no sleeper the next
            // step has to come from the socket, and blocking avoids a busy loop.
            if (clock.sleeperCount() > 0)
                clock.advanceToNextSleeper();
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        state.PauseTiming();
        // This and the two counts below are overwritten by each run, so their counters show the
        // last one. At 1.1 seconds apart, the 999 gaps between 1,000 requests alone come to about
        // 1,099 virtual seconds.
        virtualMs = clock.monotonicMs() - start;
        items = fetcher.items().size();
        saved = std::count_if(fetcher.items().cbegin(), fetcher.items().cend(),
                              [](const OriginalYearFetcher::Item &item) { return item.savedTo.has_value(); });
        if (fetcher.done() != songCount || module->requests().size() != songCount)
            state.SkipWithError("the run did not look every song up once");
        clock.advance(MusicBrainz::spacingMs); // the next run starts without waiting
        state.ResumeTiming();
    }
    state.counters["songs_per_s"] = benchmark::Counter(double(songCount) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["virtual_s"] = benchmark::Counter(double(virtualMs) / 1000.0);
    state.counters["items"] = benchmark::Counter(double(items));
    state.counters["saved"] = benchmark::Counter(double(saved));
    reportPeakMemory(state);
}
// Real time counts the waits for the loopback socket, which processor time would leave out, and
// songs_per_s is divided by it too.
BENCHMARK(originalYearsOfThousandSongs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
