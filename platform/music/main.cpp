// music-standin: the Music stand-in on the session bus (see standinbus.h).
//
//   music-standin [--library FILE]
//
// Exit codes: 0 after a normal stop (SIGTERM, SIGINT, SIGHUP, or its session bus gone), 1 without a session bus,
// 2 when the library file cannot be read (the file is left exactly as it is), 3 when
// another instance already holds the bus name.
#include "standinbus.h"
#include "standinservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit, so the library is saved.
void quitOnStopSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef __GLIBC__
    // A library read's reply is tens of megabytes, made again for every read: the memory
    // one read frees is kept for the next, rather than handed back to the system and
    // taken again page by page.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(QStringLiteral("music-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Music stand-in: runs Tavorin's scripts against a "
                                                    "simulated player on the session bus."));
    parser.addHelpOption();
    const QCommandLineOption libraryOption(
        QStringLiteral("library"), QStringLiteral("The library file (default: Tavorin/MusicStandIn/library.json in the user's data folder)."),
        QStringLiteral("FILE"));
    parser.addOption(libraryOption);
    parser.process(app);

    // From here on a stop signal is an orderly quit, taken once the event loop runs: also
    // one that comes while the library loads, or just after the name is claimed.
    quitOnStopSignals(app);

    QTextStream err(stderr);
    const QString libraryPath =
        parser.isSet(libraryOption) ? parser.value(libraryOption) : StandInService::defaultLibraryPath();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        err << "music-standin: cannot connect to the D-Bus session bus: " << bus.lastError().message() << '\n';
        return 1;
    }
    // Checked before the library is touched; publish() below claims the name for certain.
    if (const QDBusReply<bool> taken = bus.interface()->isServiceRegistered(StandInBus::serviceName);
        taken.isValid() && taken.value()) {
        err << "music-standin: another instance is already running as " << StandInBus::serviceName << '\n';
        return 3;
    }

    StandInService service(libraryPath);
    const auto loaded = service.load();
    for (const QString &name : service.removedLeftovers())
        err << "music-standin: removed " << name << ", left beside the library by a write that did not finish\n"
            << Qt::flush;
    if (!loaded) {
        err << "music-standin: cannot read the library file " << libraryPath << ": " << loaded.error()
            << "\nThe file was left as it is. Repair it, move it aside, or start with --library FILE.\n";
        return 2;
    }
    if (auto published = service.publish(bus); !published) {
        if (published.error() == StandInService::PublishError::nameTaken) {
            err << "music-standin: another instance is already running as " << StandInBus::serviceName << '\n';
            return 3;
        }
        err << "music-standin: cannot register " << StandInBus::objectPath << " on the session bus\n";
        return 1;
    }
    if (service.isNewLibrary())
        err << "music-standin: made a demo library in " << libraryPath << '\n';

    // The stand-in belongs to its session: when the session's bus goes (the session
    // ended), nobody can reach it any more and it stops as on SIGTERM, saving the library.
    QTimer busWatch;
    QObject::connect(&busWatch, &QTimer::timeout, &app, [&busWatch] {
        if (QDBusConnection::sessionBus().isConnected())
            return;
        busWatch.stop();
        QTextStream(stderr) << "music-standin: the session bus is gone; stopping\n" << Qt::flush;
        QCoreApplication::quit();
    });
    busWatch.start(std::chrono::milliseconds(500));
    const int code = app.exec();
    return service.shutDown() ? code : 1;
}
