// The library read of 23 columns from a 100,000-song library through the music-standin
// program on the session bus, as the app's runner does it: one RunScript call, the reply
// carried as bytes and decoded into descriptors. Run inside scripts/with-session.
#include "dbusscripthost.h"
#include "libraryfile.h"
#include "standinbench.h"
#include "standinbus.h"
#include "syntheticlibrary.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <unistd.h>

namespace {

// The stand-in's own peak resident memory, read from /proc.
double peakMiBOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0.0;
}

void readLibraryOverDBus(benchmark::State &state)
{
    StandInBench::application("bench_standin_dbus");

    if (!QDBusConnection::sessionBus().isConnected()) {
        state.SkipWithError("no D-Bus session bus: run inside scripts/with-session");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("library.json"));
    const int songs = int(state.range(0));
    if (!LibraryFile::write(path, StandInBench::demoLibrary(songs))) {
        state.SkipWithError("cannot write the library file");
        return;
    }
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // The program's own start on its library file, in a fresh process: what the in-process
    // file benchmark, in a process whose heap is already large, does not show.
    QElapsedTimer started;
    started.start();
    program.start(QStringLiteral(MUSIC_STANDIN_PATH), {QStringLiteral("--library"), path});
    auto *bus = QDBusConnection::sessionBus().interface();
    for (int i = 0; i < 1200 && !bus->isServiceRegistered(StandInBus::serviceName).value(); ++i)
        QThread::msleep(25);
    if (!bus->isServiceRegistered(StandInBus::serviceName).value()) {
        state.SkipWithError("music-standin did not start");
        return;
    }
    state.counters["standinStart_ms"] = double(started.elapsed());
    state.counters["standinStart_cpu_ms"] = processCpuMs(program.processId());

    DBusScriptHost host(QStringLiteral(MUSIC_STANDIN_PATH));
    const QString script = StandInBench::libraryReadScript();
    qsizetype rows = 0;
    const qint64 busPid = qint64(bus->servicePid(QStringLiteral("org.freedesktop.DBus")).value());
    const double standInBefore = processCpuMs(program.processId());
    const double busBefore = processCpuMs(busPid);
    // The first read apart: it is the one the app makes at its start, and the stand-in's
    // memory is fresh then.
    bool first = true;
    for (auto _ : state) {
        QElapsedTimer read;
        read.start();
        const double standInCpu = first ? processCpuMs(program.processId()) : 0.0;
        const ScriptResult result = host.runScript(script);
        if (!result) {
            state.SkipWithError(qPrintable(result.error().message));
            break;
        }
        if (first) {
            state.counters["firstRead_ms"] = double(read.elapsed());
            state.counters["firstRead_standin_cpu_ms"] = processCpuMs(program.processId()) - standInCpu;
            first = false;
        }
        rows = result->descriptorAtIndex(1)->numberOfItems();
        benchmark::DoNotOptimize(rows);
    }
    const auto perRead = [&](double before, qint64 pid) { return (processCpuMs(pid) - before) / double(state.iterations()); };
    state.counters["standin_cpu_ms"] = perRead(standInBefore, program.processId());
    state.counters["bus_daemon_cpu_ms"] = perRead(busBefore, busPid);
    state.SetItemsProcessed(state.iterations() * rows);
    reportPeakMemory(state);
    state.counters["standinPeakRSS_MiB"] = benchmark::Counter(peakMiBOf(program.processId()));

    program.terminate();
    program.waitForFinished(30000);
}

} // namespace

BENCHMARK(readLibraryOverDBus)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);
