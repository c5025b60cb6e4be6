// The app's start: from making the app shell to the first frame that shows the loaded
// library, with the Music stand-in program already running on the session bus with a
// library of 3,000 or 100,000 songs; the longest gap between frames while the library
// loads; and the process's peak memory. Run inside scripts/with-session.
//
// The process's own start (the executable loaded, the Qt application made) happens once
// per run and is reported as appInit_ms; the start-up measured per size begins at the
// app shell, which is everything tavorin does after its application object exists.
#include "appmodel.h"
#include "appshell.h"
#include "demolibrary.h"
#include "syntheticlibrary.h"
#include "uifonts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

const QString standInService = QStringLiteral("com.velstrad.Tavorin.MusicStandIn");
double appInitMs = 0;

// The process's resident memory now, in MiB (the peak also holds the test library the
// benchmark itself generated for the stand-in).
double residentMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The stand-in program on a library of `songs` songs, until it is stopped.
class RunningStandIn
{
public:
    explicit RunningStandIn(int songs)
    {
        const QString file = m_dir.filePath(QStringLiteral("library.json"));
        {
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(QJsonDocument(DemoLibrary::generate(songs, 20260601)).toJson(QJsonDocument::Compact));
        }
        malloc_trim(0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path());
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(MUSIC_STANDIN_PATH), {QStringLiteral("--library"), file});
        auto *bus = QDBusConnection::sessionBus().interface();
        (void)QTest::qWaitFor([&] { return bus->isServiceRegistered(standInService).value(); }, 60000);
    }
    ~RunningStandIn()
    {
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
    [[nodiscard]] bool running() const { return m_process.state() == QProcess::Running; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

void startToLoadedFrame(benchmark::State &state)
{
    const int songs = int(state.range(0));
    RunningStandIn standIn(songs);
    if (!standIn.running()) {
        state.SkipWithError("the stand-in program did not start");
        return;
    }
    double worstGap = 0;
    double loadedRSS = 0;
    for (auto _ : state) {
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        QElapsedTimer clock;
        clock.start();
        auto shell = std::make_unique<AppShell>(AppShell::Options{QStringLiteral(MUSIC_STANDIN_PATH), {}});
        shell->start();
        QQuickWindow *window = shell->window();
        AppModel &model = shell->model();
        qint64 lastFrame = -1;
        qint64 loadedFrame = -1;
        double gap = 0;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            const qint64 now = clock.elapsed();
            if (model.isLoading() && lastFrame >= 0)
                gap = std::max(gap, double(now - lastFrame));
            lastFrame = now;
            if (loadedFrame < 0 && !model.isLoading() && model.trackCount() == songs)
                loadedFrame = now;
        });
        (void)QTest::qWaitFor([&] { return loadedFrame >= 0; }, 120000);
        if (loadedFrame < 0) {
            state.SkipWithError("the library did not load");
            return;
        }
        state.SetIterationTime(double(loadedFrame) / 1000.0);
        worstGap = std::max(worstGap, gap);
        loadedRSS = std::max(loadedRSS, residentMiB());
        shell.reset();
    }
    state.counters["maxFrameGap_ms"] = benchmark::Counter(worstGap);
    state.counters["appInit_ms"] = benchmark::Counter(appInitMs);
    state.counters["rssLoaded_MiB"] = benchmark::Counter(loadedRSS);
    reportPeakMemory(state);
}

} // namespace

BENCHMARK(startToLoadedFrame)->Arg(3000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QElapsedTimer init;
    init.start();
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(QStringLiteral("TavorinStartBench"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    UiFonts::applyToApplication();
    appInitMs = double(init.elapsed());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
