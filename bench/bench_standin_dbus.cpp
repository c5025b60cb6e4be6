// The library read of 23 columns from a 100,000-song library through the music-standin
// program on the session bus, as the app's runner does it: one RunScript call, the reply
// carried as bytes and decoded into descriptors. Run inside scripts/with-session.
#include "dbusscripthost.h"
#include "demolibrary.h"
#include "libraryfile.h"
#include "standinbus.h"
#include "syntheticlibrary.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

QString libraryReadScript()
{
    static const char *const columns[] = {
        "persistent ID", "name", "artist", "album artist", "album", "genre", "year", "rating",
        "rating kind", "comment", "date added", "disc number", "track number", "duration", "enabled",
        "cloud status", "media kind", "id", "favorited", "disliked", "compilation", "played date",
        "skipped date"};
    QStringList parts;
    for (const char *column : columns)
        parts << QString::fromLatin1(column) + QStringLiteral(" of every track");
    return QStringLiteral("tell application \"Music\" to tell library playlist 1 of source 1 to return {")
        + parts.join(QStringLiteral(", ")) + u'}';
}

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
    static int argc = 1;
    static char name[] = "bench_standin_dbus";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    if (!QDBusConnection::sessionBus().isConnected()) {
        state.SkipWithError("no D-Bus session bus: run inside scripts/with-session");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("library.json"));
    const int songs = int(state.range(0));
    if (!LibraryFile::write(path, DemoLibrary::generate(songs, 20260601))) {
        state.SkipWithError("cannot write the library file");
        return;
    }
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MUSIC_STANDIN_PATH), {QStringLiteral("--library"), path});
    auto *bus = QDBusConnection::sessionBus().interface();
    for (int i = 0; i < 600 && !bus->isServiceRegistered(StandInBus::serviceName).value(); ++i)
        QThread::msleep(50);
    if (!bus->isServiceRegistered(StandInBus::serviceName).value()) {
        state.SkipWithError("music-standin did not start");
        return;
    }

    DBusScriptHost host(QStringLiteral(MUSIC_STANDIN_PATH));
    const QString script = libraryReadScript();
    qsizetype rows = 0;
    for (auto _ : state) {
        const ScriptResult result = host.runScript(script);
        if (!result) {
            state.SkipWithError(qPrintable(result.error().message));
            break;
        }
        rows = result->descriptorAtIndex(1)->numberOfItems();
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    reportPeakMemory(state);
    state.counters["standinPeakRSS_MiB"] = benchmark::Counter(peakMiBOf(program.processId()));

    program.terminate();
    program.waitForFinished(30000);
}

} // namespace

BENCHMARK(readLibraryOverDBus)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);
