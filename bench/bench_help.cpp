// The Help window: opening it (the window made, its sidebar and first page laid out and
// drawn once) and one search keystroke over every topic (the sidebar filtered and its
// rows rebuilt). Runs on the offscreen platform; the model needs no library for either.
#include "appmodel.h"
#include "helpwindowmodel.h"
#include "scenes.h"
#include "syntheticlibrary.h"
#include "uifonts.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_HelpWindowOpens(benchmark::State &state)
{
    AppModel model;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    Scenes::shared().setUp(&engine, &model);
    for (auto _ : state) {
        if (!Scenes::shared().open(QStringLiteral("help"))) {
            state.SkipWithError("the Help window did not open");
            break;
        }
        auto *window = qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("help")));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window->grabWindow());
        state.PauseTiming();
        delete window;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    Scenes::shared().setUp(nullptr, nullptr);
    reportPeakMemory(state);
}

void BM_HelpSearchKeystroke(benchmark::State &state)
{
    HelpWindowModel help;
    // Typing "shuffle" one letter at a time, then starting over.
    const QString word = QStringLiteral("shuffle");
    qsizetype typed = 0;
    for (auto _ : state) {
        typed = typed % word.size() + 1;
        help.setQuery(word.left(typed));
        benchmark::DoNotOptimize(help.groups());
    }
    reportPeakMemory(state);
}

} // namespace

BENCHMARK(BM_HelpWindowOpens)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HelpSearchKeystroke)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(QStringLiteral("TavorinHelpBench"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    QGuiApplication app(argc, argv);
    UiFonts::applyToApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
