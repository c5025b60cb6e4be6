// The Look Up Vibes window on a library of 6,000 songs, 5,000 of them looked up with
// suggestions waiting: the window opened on the review list of every looked-up song (the
// window made, the list's rows built, a frame drawn), the list switched between its
// segments with a frame drawn, one scroll step of the list to a drawn frame, and Accept
// All High over 1,000 songs written through the bridge to the in-process Music stand-in,
// beside the bridge's own speed for as many tag writes. Counters: the slowest frame of a
// whole scroll through the list, and the longest the event loop stood still while the
// accepts were written. Offscreen platform, software renderer.
#include "error.h"
#include "musicwriter.h"
#include "scenes.h"
#include "syntheticlibrary.h"
#include "tagblock.h"
#include "uibenchworld.h"
#include "vibereviewlist.h"
#include "vibestore.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int songCount = 6000;
constexpr int reviewedCount = 5000;
constexpr int acceptCount = 1000;

struct VibesWorld : UiBenchWorld
{
    QStringList reviewed; // the looked-up songs, newest look-up first
    QStringList spare;    // songs the benchmarks write to directly
    qsizetype accepted = 0;

    bool open(benchmark::State &state)
    {
        if (!UiBenchWorld::open(state, songCount))
            return false;
        QStringList ids = model->tracks().keys();
        std::sort(ids.begin(), ids.end());
        QStringList vibes;
        for (const TagDefinition &definition : model->vibeDefinitions())
            vibes.append(definition.name);
        if (ids.size() < reviewedCount + acceptCount || vibes.size() < 3) {
            state.SkipWithError("the library is too small");
            return false;
        }
        // Two waiting suggestions per looked-up song, one of them high: vibes the song
        // does not carry yet, so each accept changes its Comments.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        VibeLookupStore store = VibeLookupStore::make(now);
        for (int i = 0; i < reviewedCount; ++i) {
            const QString &id = ids.at(i);
            const QSet<NameKey> has = model->vibeKeys(id);
            QStringList fresh;
            for (const QString &vibe : std::as_const(vibes)) {
                if (!has.contains(NameKey(vibe)))
                    fresh.append(vibe);
            }
            VibeSongRecord record;
            VibeLookupRecord lookup;
            lookup.date = now.addSecs(-i);
            lookup.knows = VibeKnows::song;
            lookup.cost = 0.0004;
            record.lookups = {lookup};
            for (int s = 0; s < 2 && s < fresh.size(); ++s) {
                VibeSuggestion suggestion;
                suggestion.name = fresh.at((i + s) % fresh.size());
                suggestion.confidence = s == 0 ? VibeConfidence::high : VibeConfidence::medium;
                suggestion.reason = QStringLiteral("Made up for the benchmark");
                record.suggestions.append(suggestion);
            }
            store.songs.insert(id, record);
            reviewed.append(id);
        }
        spare = ids.mid(reviewedCount);
        model->vibeStore()->setData(store);
        return true;
    }

    static QQuickWindow *window() { return UiBenchWorld::window(QStringLiteral("vibes")); }
    VibeReviewList *review() const { return window() ? window()->findChild<VibeReviewList *>() : nullptr; }
    QQuickItem *rows() const
    {
        return item(window(), QStringLiteral("reviewRows"));
    }
    QQuickWindow *openOn(const QString &show)
    {
        if (!Scenes::shared().open(QStringLiteral("vibes")))
            return nullptr;
        if (VibeReviewList *list = review())
            list->setShow(show);
        QCoreApplication::processEvents();
        return window();
    }
    void close()
    {
        delete window();
        settle(nullptr);
    }
};

VibesWorld &world(benchmark::State &state) { return sharedWorld<VibesWorld>(state); }

// Runs the event loop until `done`, for at most `limitMs`.
bool pump(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

void BM_ReviewListOpens(benchmark::State &state)
{
    VibesWorld &w = world(state);
    if (!w.model)
        return;
    for (auto _ : state) {
        QQuickWindow *window = w.openOn(QStringLiteral("all"));
        if (!window || w.review()->listedIDs().size() != reviewedCount) {
            state.SkipWithError("the window did not list every looked-up song");
            break;
        }
        benchmark::DoNotOptimize(window->grabWindow());
        state.PauseTiming();
        w.close();
        state.ResumeTiming();
    }
    state.counters["rows"] = reviewedCount;
    reportPeakMemory(state);
}

// Waiting songs and every looked-up song, one after the other, each to a drawn frame.
void BM_ReviewListSegmentSwitch(benchmark::State &state)
{
    VibesWorld &w = world(state);
    if (!w.model)
        return;
    QQuickWindow *window = w.openOn(QStringLiteral("all"));
    if (!window)
        return state.SkipWithError("the window did not open");
    std::size_t i = 0;
    for (auto _ : state) {
        w.review()->setShow(i++ % 2 ? QStringLiteral("all") : QStringLiteral("waiting"));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window->grabWindow());
    }
    w.close();
    reportPeakMemory(state);
}

// One scroll step of 120 px to a drawn frame; the slowest frame of the whole list
// scrolled through from top to bottom is a counter.
void BM_ReviewListScrollFrame(benchmark::State &state)
{
    VibesWorld &w = world(state);
    if (!w.model)
        return;
    QQuickWindow *window = w.openOn(QStringLiteral("all"));
    QQuickItem *list = w.rows();
    if (!window || !list)
        return state.SkipWithError("the review list did not open");
    window->grabWindow();
    const auto scrollTo = [&](qreal y) {
        list->setProperty("contentY", y);
        QCoreApplication::processEvents();
        // Rows scrolled away go as the app's event loop would take them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(window->grabWindow());
    };
    const auto end = [&] { return std::max<qreal>(0, list->property("contentHeight").toReal() - list->height()); };
    qreal y = 0;
    for (auto _ : state) {
        y = y + 120 > end() ? 0 : y + 120;
        scrollTo(y);
    }
    // The whole list once, frame by frame; the list's own part of a frame apart (the
    // move itself: rows placed, reused and bound, before events and drawing) and the
    // rest apart (the frame the render loop draws at its update request, the grab).
    double slowest = 0;
    double slowestList = 0;
    double slowestDraw = 0;
    double listTotal = 0;
    double drawTotal = 0;
    qint64 frames = 0;
    QElapsedTimer timer;
    for (y = 0; y <= end(); y += 120, ++frames) {
        timer.start();
        list->setProperty("contentY", y);
        const double listMs = timer.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(window->grabWindow());
        const double frameMs = timer.nsecsElapsed() / 1e6;
        slowest = std::max(slowest, frameMs);
        slowestList = std::max(slowestList, listMs);
        slowestDraw = std::max(slowestDraw, frameMs - listMs);
        listTotal += listMs;
        drawTotal += frameMs - listMs;
    }
    state.counters["slowestFrameMs"] = slowest;
    state.counters["slowestListMs"] = slowestList;
    state.counters["meanListMs"] = frames > 0 ? listTotal / double(frames) : 0.0;
    state.counters["slowestDrawMs"] = slowestDraw;
    state.counters["meanDrawMs"] = frames > 0 ? drawTotal / double(frames) : 0.0;
    state.counters["frames"] = double(frames);
    w.close();
    reportPeakMemory(state);
}

// The bridge's own speed: as many tag writes, one after the other, straight to the player.
QCoro::Task<> writeTags(QStringList ids, QString vibe, const AppModel *model, qint64 *failed, bool *done)
{
    for (const QString &id : ids) {
        QList<TagEntry> entries = TagBlock::parse(model->tracks().value(id).comment).entries;
        if (!model->vibeKeys(id).contains(NameKey(vibe)))
            entries.append(TagEntry(vibe, TagMark::has));
        try {
            co_await MusicWriter::setTags(entries, id);
        } catch (const Error &) {
            ++*failed;
        }
    }
    *done = true;
}

void BM_BridgeTagWrites(benchmark::State &state)
{
    VibesWorld &w = world(state);
    if (!w.model)
        return;
    const QString vibe = w.model->vibeDefinitions().first().name;
    qint64 failed = 0;
    for (auto _ : state) {
        bool done = false;
        auto task = writeTags(w.spare.mid(0, acceptCount), vibe, w.model, &failed, &done);
        if (!pump([&] { return done; }, 600000)) {
            state.SkipWithError("the writes did not end");
            break;
        }
    }
    state.counters["writes"] = acceptCount;
    state.counters["failed"] = double(failed);
    reportPeakMemory(state);
}

// Accept All High over 1,000 waiting songs with the window open on them, to the last
// write stored; the event loop's longest standstill meanwhile is a counter.
void BM_AcceptThousand(benchmark::State &state)
{
    VibesWorld &w = world(state);
    if (!w.model)
        return;
    QQuickWindow *window = w.openOn(QStringLiteral("waiting"));
    if (!window)
        return state.SkipWithError("the window did not open");
    window->grabWindow();
    double stall = 0;
    double failures = 0;
    for (auto _ : state) {
        if (w.accepted + acceptCount > reviewedCount) {
            state.SkipWithError("no waiting songs left");
            break;
        }
        const QStringList songs = w.reviewed.mid(w.accepted, acceptCount);
        w.accepted += acceptCount;
        QElapsedTimer beat;
        beat.start();
        QTimer ticker;
        ticker.setInterval(16);
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
            stall = std::max(stall, beat.nsecsElapsed() / 1e6);
            beat.restart();
        });
        ticker.start();
        w.review()->accept(songs, true);
        if (!pump([&] { return w.review()->savingDone(); }, 600000)) {
            state.SkipWithError("the accepts did not end");
            break;
        }
        ticker.stop();
        // The demo library has a few songs with damaged tag blocks, which refuse the write.
        if (!w.review()->writeError().isEmpty()) {
            failures = w.review()->writeError().section(u' ', 0, 0).toDouble();
            w.review()->clearWriteError();
        }
    }
    state.counters["writes"] = acceptCount;
    state.counters["longestStallMs"] = stall;
    state.counters["refused"] = failures;
    w.close();
    reportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_ReviewListOpens)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReviewListSegmentSwitch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReviewListScrollFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BridgeTagWrites)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AcceptThousand)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv, "TavorinVibesBench"); }
