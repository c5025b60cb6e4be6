// The Look Up Vibes runner over 1,000 songs against the web stand-in's language-model
// module on a loopback socket, four songs at a time, web search for unknown songs: songs
// per second, and the month's cost as the store charged it beside the cost of the usage
// the stand-in reported. The key lives in the session's keyring: run inside
// scripts/with-session. Build in Release.

#include "llmmodule.h"
#include "lookupvibesrunner.h"
#include "secretstore.h"
#include "syntheticlibrary.h"
#include "vibehost.h"
#include "vibesettingsstore.h"
#include "webstandin.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace {

constexpr int songCount = 1000;

// The runner's view of an app: a library of numbered songs, a palette of vibes.
class BenchHost final : public VibeHost
{
public:
    explicit BenchHost(VibeStore &store) : m_store(store) {}
    VibeStore &vibeStore() override { return m_store; }
    std::optional<Track> libraryTrack(const QString &) const override { return std::nullopt; }
    std::optional<Track> nowPlaying() const override { return std::nullopt; }
    QList<Track> upcoming() const override { return {}; }
    QList<TagDefinition> vibeDefinitions() const override
    {
        QList<TagDefinition> list;
        for (const char *name : {"Chill", "Energetic", "Euphoric", "Aggressive", "Feel-good", "Warm", "Steady",
                                 "Brooding", "Melancholic", "Romantic", "Nostalgic", "Anthemic", "Danceable"})
            list.append({QLatin1String(name), QStringLiteral("Vibe"), QStringLiteral("what it means"), false, std::nullopt});
        return list;
    }
    QSet<NameKey> vibeKeys(const QString &) const override { return {}; }
    VibeCrowdFacts crowdFacts(const Track &) const override { return {}; }
    void log(const QString &) override {}
    void flash(const QString &) override {}
    void reportVibeLookup(const Track &, const VibeStore::Outcome &) override {}
    void recordBatchRun() override {}

private:
    VibeStore &m_store;
};

QList<Track> songs()
{
    QList<Track> list;
    for (int n = 0; n < songCount; ++n) {
        Track track;
        track.id = QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0')).toUpper();
        track.title = QStringLiteral("Bench Song %1").arg(n);
        track.artist = QStringLiteral("Artist %1").arg(n % 97);
        track.album = QStringLiteral("Album %1").arg(n % 211);
        track.genre = QStringLiteral("Pop");
        track.year = 1990 + n % 30;
        track.duration = 180 + n % 120;
        list.append(track);
    }
    return list;
}

} // namespace

static void runnerOverThousandSongs(benchmark::State &state)
{
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    qputenv(SecretStore::suffixVariable, QByteArray(".bench-vibe"));
    VibeSettingsStore::shared().reload();
    VibeLookupSettings settings;
    settings.monthlyCap = std::nullopt;
    VibeSettingsStore::shared().setValue(settings);

    SystemClock clock;
    WebStandIn standIn(&clock);
    auto *llm = new LlmModule;
    standIn.addModule(llm);
    standIn.listen();
    QUrl base = standIn.baseUrl();
    base.setPath(QStringLiteral("/llm/"));
    SecretStore secrets;
    ClaudeAPI api(base, &clock, &secrets);
    bool stored = false;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        co_await api.saveKey(QStringLiteral("sk-ant-bench"));
        stored = true;
    }());
    if (!stored) {
        state.SkipWithError("no keyring: run inside scripts/with-session");
        return;
    }
    const QList<Track> tracks = songs();
    double charged = 0.0;
    double served = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        llm->clearServed();
        VibeStore store(&clock, &api);
        // Arg 1: the store file is saved after every call, as the app does; 0: no file, to
        // show what the saves cost.
        if (state.range(0) == 1)
            store.setFilePath(folder.path() + QStringLiteral("/Tavorin/vibe-suggestions.json"));
        BenchHost host(store);
        LookUpVibesRunner runner;
        state.ResumeTiming();
        QCoro::waitFor(runner.run(tracks, VibeModel::haiku, 1, host));
        state.PauseTiming();
        charged = store.data().month.cost;
        served = 0.0;
        for (const LlmModule::Served &reply : llm->served())
            served += VibeUsage::cost(VibeUsage::fromApiUsage(reply.usage), false, *vibeModelFromRaw(reply.model));
        state.counters["calls"] = benchmark::Counter(double(llm->served().size()));
        state.ResumeTiming();
    }
    state.counters["songs_per_s"] = benchmark::Counter(double(songCount) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["cost_charged_usd"] = benchmark::Counter(charged);
    state.counters["cost_of_served_usage_usd"] = benchmark::Counter(served);
    reportPeakMemory(state);
}
BENCHMARK(runnerOverThousandSongs)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
