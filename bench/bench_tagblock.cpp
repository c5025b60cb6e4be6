// Reading every song's tag block and writing it back with one mark changed.
#include "syntheticlibrary.h"
#include "tagblock.h"

using namespace Qt::StringLiterals;

static void parseAndRewriteComments(benchmark::State &state)
{
    static const SyntheticLibrary library = SyntheticLibrary::make();
    const TagEntry happy(u"Happy"_s, TagMark::has);
    qsizetype written = 0;
    for (auto _ : state) {
        written = 0;
        for (const Track &track : library.tracks) {
            QList<TagEntry> entries = TagBlock::parse(track.comment).entries;
            // The click on a pill: flip the first mark, or add one to a song without any.
            if (entries.isEmpty())
                entries.append(happy);
            else
                entries.first().mark = entries.first().mark == TagMark::has ? TagMark::isNot : TagMark::has;
            const auto comment = TagBlock::write(entries, track.comment);
            written += comment.has_value();
            benchmark::DoNotOptimize(comment);
        }
    }
    state.counters["written"] = benchmark::Counter(double(written));
    state.SetItemsProcessed(state.iterations() * library.tracks.size());
    reportPeakMemory(state);
}
BENCHMARK(parseAndRewriteComments)->Unit(benchmark::kMillisecond);

// One block of many entries, each name twice: reading it stays linear in its length.
static void parseLongBlock(benchmark::State &state)
{
    const int names = int(state.range(0));
    QString comment = u"[tags:"_s;
    for (int i = 0; i < 2 * names; ++i)
        comment += (i < names ? u" +Tag"_s : u" ~tag"_s) + QString::number(i % names) + u';';
    comment += u']';
    for (auto _ : state)
        benchmark::DoNotOptimize(TagBlock::parse(comment));
    state.SetItemsProcessed(state.iterations() * 2 * names);
    state.SetComplexityN(2 * names);
    reportPeakMemory(state);
}
// The fitted order is reported beside the runs (parseLongBlock_BigO): N, not N².
BENCHMARK(parseLongBlock)->Arg(10'000)->Arg(20'000)->Arg(40'000)->Arg(100'000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
