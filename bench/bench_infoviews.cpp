// The song info view and the Delete 1★ Songs sheet in the main window on a library of
// 100,000 songs, 10,000 of them rated one star by the user: the song info popover from
// the call that opens it to the frame that shows it, and to the frame that shows the
// player's fields; the 1★ sheet from the call to the frame that lists all 10,000 songs;
// and scrolling that list (each frame from taking up the scroll to its swap). Run it
// under Xvfb with OpenGL through Mesa, as the window tests do:
//   xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb build/bench/bench_infoviews
#include "benchmodelworld.h"
#include "frametimer.h"
#include "infoviews.h"
#include "syntheticlibrary.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int songCount = 100'000;
constexpr int oneStarCount = 10'000;

// Every ninth song, up to 10,000 of them, is rated one star by the user; no other song is.
void oneStarSongs(QJsonObject &library)
{
    QJsonArray tracks = library.value(QStringLiteral("tracks")).toArray();
    int songs = 0;
    int marked = 0;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        QJsonObject t = tracks[i].toObject();
        if (t.value(QStringLiteral("mediaKind")).toString() != QStringLiteral("kMdS"))
            continue;
        const bool oneStar = songs++ % 9 == 0 && marked < oneStarCount;
        marked += oneStar ? 1 : 0;
        if (oneStar) {
            t[QStringLiteral("rating")] = 20;
            t[QStringLiteral("ratingKind")] = QStringLiteral("user");
        } else if (t.value(QStringLiteral("rating")).toInt() == 20) {
            t[QStringLiteral("rating")] = 40;
        }
        tracks[i] = t;
    }
    library[QStringLiteral("tracks")] = tracks;
}

struct InfoWorld
{
    BenchModelWorld base{songCount, oneStarSongs};
    QQuickWindow *window = base.error().isEmpty() ? base.mainWindow() : nullptr;
    QObject *host = window ? window->findChild<QObject *>(QStringLiteral("infoViews")) : nullptr;
    QObject *oneStar = window ? window->findChild<QObject *>(QStringLiteral("deleteOneStar")) : nullptr;
    QStringList ids;

    InfoWorld()
    {
        if (!window)
            return;
        ids = base.model().tracks().keys();
        std::ranges::sort(ids);
        // The first frame of the main window is not what is measured.
        FrameTimer(window).frameAfter([] {});
    }
    [[nodiscard]] QString error() const
    {
        if (!base.error().isEmpty())
            return base.error();
        return host && oneStar ? QString() : QStringLiteral("the main window did not load");
    }
};

// Made at first use, gone before the application object.
std::unique_ptr<InfoWorld> &worldHolder()
{
    static std::unique_ptr<InfoWorld> w;
    return w;
}

InfoWorld &world()
{
    if (!worldHolder())
        worldHolder() = std::make_unique<InfoWorld>();
    return *worldHolder();
}

void BM_SongInfoOpens(benchmark::State &state)
{
    InfoWorld &w = world();
    if (!w.error().isEmpty()) {
        state.SkipWithError(qPrintable(w.error()));
        return;
    }
    auto *popover = w.host->property("songPopover").value<QObject *>();
    FrameTimer frames(w.window);
    double shownTotal = 0, worstShown = 0, worstFilled = 0;
    qsizetype next = 0;
    for (auto _ : state) {
        const QString id = w.ids[(next++ * 997) % w.ids.size()];
        const double start = frames.now();
        InfoViews::shared().openSongInfo(id, nullptr);
        if (!frames.waitForFrameWhen([popover] { return popover->property("visible").toBool(); })) {
            state.SkipWithError("the popover did not show");
            return;
        }
        const double shown = frames.lastSwap() - start;
        auto view = [popover] { return popover->property("view").value<QObject *>(); };
        if (!frames.waitForFrameWhen([&view] { return view() && view()->property("state").toString() == u"editing"; })) {
            state.SkipWithError("the popover did not show the song's fields");
            return;
        }
        const double filled = frames.lastSwap() - start;
        shownTotal += shown;
        worstShown = std::max(worstShown, shown);
        worstFilled = std::max(worstFilled, filled);
        state.SetIterationTime(filled / 1000.0);
        state.PauseTiming();
        QMetaObject::invokeMethod(popover, "close");
        BenchModelWorld::settle();
        state.ResumeTiming();
    }
    state.counters["shown_ms"] = shownTotal / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["worstShown_ms"] = worstShown;
    state.counters["worstFilled_ms"] = worstFilled;
    state.counters["songs"] = double(w.ids.size());
    reportPeakMemory(state);
}

QObject *oneStarSheet(InfoWorld &w) { return w.oneStar->property("sheet").value<QObject *>(); }

// Opens the sheet; the time to the frame that lists every one-star song, or -1.
double openOneStar(InfoWorld &w, FrameTimer &frames)
{
    const double start = frames.now();
    w.base.model().setShowingDeleteOneStar(true);
    const bool listed = frames.waitForFrameWhen([&w] {
        QObject *sheet = oneStarSheet(w);
        return sheet && sheet->property("count").toInt() == oneStarCount;
    });
    return listed ? frames.lastSwap() - start : -1;
}

void closeOneStar(InfoWorld &w)
{
    w.base.model().setShowingDeleteOneStar(false);
    BenchModelWorld::settle();
}

void BM_OneStarSheetLists10000(benchmark::State &state)
{
    InfoWorld &w = world();
    if (!w.error().isEmpty()) {
        state.SkipWithError(qPrintable(w.error()));
        return;
    }
    FrameTimer frames(w.window);
    double worst = 0;
    for (auto _ : state) {
        const double ms = openOneStar(w, frames);
        if (ms < 0) {
            state.SkipWithError("the sheet did not list the songs");
            return;
        }
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        closeOneStar(w);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
    state.counters["listed"] = oneStarCount;
    state.counters["songs"] = double(w.ids.size());
    reportPeakMemory(state);
}

void BM_OneStarSheetScrollFrames(benchmark::State &state)
{
    InfoWorld &w = world();
    if (!w.error().isEmpty()) {
        state.SkipWithError(qPrintable(w.error()));
        return;
    }
    FrameTimer frames(w.window);
    if (openOneStar(w, frames) < 0) {
        state.SkipWithError("the sheet did not list the songs");
        return;
    }
    QQuickItem *rows = BenchModelWorld::item(w.window, QStringLiteral("careRows"));
    if (!rows) {
        state.SkipWithError("no list in the sheet");
        return;
    }
    QList<double> all;
    QList<double> prepared;
    for (auto _ : state) {
        // 600 frames of 40 pixels down from the top (a brisk wheel over ~900 rows),
        // then a jump to the end and one to the middle (the scroll bar dragged).
        double spent = 0;
        int steps = 0;
        auto step = [&](double y) {
            double prep = 0;
            const double ms = frames.frameAfter([rows, y] { rows->setProperty("contentY", y); }, 3000, &prep);
            if (ms >= 0) {
                all << ms;
                prepared << prep;
                spent += ms;
                ++steps;
            }
        };
        const double top = rows->property("originY").toDouble();
        for (int i = 0; i < 600; ++i)
            step(top + 40.0 * i);
        step(top + rows->property("contentHeight").toDouble() - rows->height());
        step(top + rows->property("contentHeight").toDouble() / 2);
        state.SetIterationTime(spent / 1000.0 / double(std::max(1, steps)));
    }
    BenchModelWorld::reportFrames(state, all, prepared);
    reportPeakMemory(state);
    closeOneStar(w);
}

// A frame of the main window with nothing changed: what the renderer costs on its own.
void BM_MainWindowIdleFrame(benchmark::State &state)
{
    InfoWorld &w = world();
    if (!w.error().isEmpty()) {
        state.SkipWithError(qPrintable(w.error()));
        return;
    }
    FrameTimer frames(w.window);
    double prepared = 0;
    for (auto _ : state) {
        double prep = 0;
        const double ms = frames.frameAfter([] {}, 3000, &prep);
        if (ms < 0) {
            state.SkipWithError("no frame");
            return;
        }
        prepared += prep;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["prepare_ms"] = prepared / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

} // namespace

BENCHMARK(BM_MainWindowIdleFrame)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongInfoOpens)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneStarSheetLists10000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneStarSheetScrollFrames)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchModelWorld::runBenchmarks(argc, argv, QStringLiteral("TavorinInfoViewsBench"), {},
                                          [] { worldHolder().reset(); });
}
