// One keystroke of the library search popover on 100,000 songs, and the first search
// after the library changed, which lays out the songs' search text again.

#include "librarysearch.h"
#include "syntheticlibrary.h"

#include <QHash>

namespace {

const TracksByID &library()
{
    static const TracksByID tracks(SyntheticLibrary::make().tracks);
    return tracks;
}

const LibrarySearch &indexed()
{
    static const LibrarySearch search = [] {
        LibrarySearch made;
        made.index(library());
        return made;
    }();
    return search;
}

// Texts as they are typed: a common start that fills the scan at once, a rare number,
// two words of which the longer matches every song, and a text found nowhere.
const QStringList texts{QStringLiteral("so"), QStringLiteral("song 4711"), QStringLiteral("song qqq"),
                        QStringLiteral("artist 77 album"), QStringLiteral("zqx")};

} // namespace

static void searchKeystroke(benchmark::State &state)
{
    const QString &text = texts.at(state.range(0));
    const LibrarySearch &search = indexed();
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<Track> results = search.search(text, library());
        found = results.size();
        benchmark::DoNotOptimize(results.data());
    }
    state.SetLabel(text.toStdString());
    state.counters["results"] = benchmark::Counter(double(found));
    reportPeakMemory(state);
}
BENCHMARK(searchKeystroke)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

static void searchAfterLibraryChange(benchmark::State &state)
{
    for (auto _ : state) {
        LibrarySearch search;
        search.index(library());
        const QList<Track> results = search.search(QStringLiteral("song 4711"), library());
        benchmark::DoNotOptimize(results.data());
    }
    reportPeakMemory(state);
}
BENCHMARK(searchAfterLibraryChange)->Unit(benchmark::kMillisecond);
