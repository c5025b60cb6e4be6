#include "dbusscripthost.h"

#include "standinbus.h"
#include "standinservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ScriptError connectionInvalid(const QString &detail)
{
    return ScriptError{-609, QStringLiteral("Connection is invalid. (%1)").arg(detail)};
}

ScriptError notRunning(const QString &detail)
{
    return ScriptError{-600, QStringLiteral("Application isn't running. (%1)").arg(detail)};
}

// The bytes of a reply sent as a memory file, and what holds them. A file sealed against
// writing and shrinking is mapped, not copied: it can no longer change under the mapping.
// Any other is read whole, when it is a regular file of a sane size.
struct SharedReply
{
    QByteArrayView bytes;
    std::shared_ptr<const void> owner;
};

std::optional<SharedReply> readSharedReply(const QDBusUnixFileDescriptor &descriptor)
{
    constexpr qint64 largestReply = qint64(1) << 31;
    if (!descriptor.isValid())
        return std::nullopt;
    const int file = descriptor.fileDescriptor();
    struct stat info = {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 || info.st_size > largestReply)
        return std::nullopt;
    const auto size = size_t(info.st_size);
    constexpr int unchanging = F_SEAL_WRITE | F_SEAL_SHRINK;
    const int seals = ::fcntl(file, F_GET_SEALS);
    if (seals >= 0 && (seals & unchanging) == unchanging) {
        void *mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, file, 0);
        if (mapped != MAP_FAILED) {
            std::shared_ptr<const void> mapping(mapped, [size](const void *at) { ::munmap(const_cast<void *>(at), size); });
            return SharedReply{QByteArrayView(static_cast<const char *>(mapped), qsizetype(size)), std::move(mapping)};
        }
    }
    auto bytes = std::make_shared<QByteArray>(qsizetype(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes->size()) {
        const ssize_t n = ::pread(file, bytes->data() + done, size_t(bytes->size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        done += n;
    }
    const QByteArrayView view(*bytes);
    return SharedReply{view, std::move(bytes)};
}

// The library file the program reads: its --library argument, else its default.
QString libraryOf(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--library") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (a.startsWith(QLatin1String("--library=")))
            return a.mid(10);
    }
    return StandInService::defaultLibraryPath();
}

bool isMissingService(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

} // namespace

DBusScriptHost::DBusScriptHost(QString programPath, QStringList programArguments)
    : m_programPath(std::move(programPath))
    , m_programArguments(std::move(programArguments))
    , m_connectionName(QStringLiteral("tavorin-scripthost-%1").arg(quintptr(this), 0, 16))
{
}

DBusScriptHost::~DBusScriptHost()
{
    if (m_connectionMade)
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusConnection DBusScriptHost::connection()
{
    m_connectionMade = true;
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
}

ScriptResult DBusScriptHost::runScript(const QString &source)
{
    QMutexLocker lock(&m_mutex);
    QDBusConnection bus = connection();
    if (!bus.isConnected())
        return std::unexpected(connectionInvalid(
            QStringLiteral("no D-Bus session bus: %1").arg(bus.lastError().message())));

    // The reply comes as a memory file where the bus can carry one, so that a large one
    // does not pass through the bus daemon.
    bool shared = bus.connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing);
    const auto send = [&] {
        const QDBusMessage call =
            QDBusMessage::createMethodCall(StandInBus::serviceName, StandInBus::objectPath, StandInBus::interfaceName,
                                           shared ? StandInBus::runScriptSharedMethod : StandInBus::runScriptMethod)
            << source;
        return bus.call(call, QDBus::Block, callTimeoutMs);
    };
    QElapsedTimer waited;
    waited.start();
    QDBusMessage reply = send();
    if (reply.type() == QDBusMessage::ErrorMessage && isMissingService(reply)) {
        // Nobody ran the script: start the program and send it once more.
        if (auto failed = launchProgram(bus))
            return std::unexpected(*failed);
        waited.restart();
        reply = send();
    }
    if (shared && reply.type() == QDBusMessage::ErrorMessage
        && (reply.errorName() == StandInBus::sharedReplyUnavailableName
            || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))) {
        // The script did not run (the program refuses before running it, or is an older
        // build without the call): the usual way.
        shared = false;
        waited.restart();
        reply = send();
    }

    if (reply.type() == QDBusMessage::ReplyMessage) {
        const QList<QVariant> arguments = reply.arguments();
        if (shared && arguments.size() == 1
            && arguments.first().metaType() == QMetaType::fromType<QDBusUnixFileDescriptor>()) {
            const auto shared = readSharedReply(arguments.first().value<QDBusUnixFileDescriptor>());
            if (shared) {
                if (auto descriptor = AppleEventDescriptor::deserialize(shared->bytes, shared->owner))
                    return *descriptor;
            }
            if (!shared || shared->bytes.isEmpty() || quint8(shared->bytes.at(0)) == AppleEventDescriptor::serialVersion)
                return std::unexpected(
                    connectionInvalid(QStringLiteral("the Music stand-in shared a reply that cannot be read")));
            return std::unexpected(connectionInvalid(
                QStringLiteral("the running Music stand-in is from another build (reply form %1, expected %2); "
                               "stop it, and the next script starts the current one")
                    .arg(quint8(shared->bytes.at(0)))
                    .arg(AppleEventDescriptor::serialVersion)));
        }
        if (arguments.size() == 1 && arguments.first().metaType() == QMetaType::fromType<QByteArray>()) {
            const QByteArray bytes = arguments.first().toByteArray();
            if (auto descriptor = AppleEventDescriptor::deserialize(bytes))
                return *descriptor;
            // The program outlives the app: one started by an older build may still run.
            if (!bytes.isEmpty() && quint8(bytes.at(0)) != AppleEventDescriptor::serialVersion)
                return std::unexpected(connectionInvalid(
                    QStringLiteral("the running Music stand-in is from another build (reply form %1, expected %2); "
                                   "stop it, and the next script starts the current one")
                        .arg(quint8(bytes.at(0)))
                        .arg(AppleEventDescriptor::serialVersion)));
        }
        return std::unexpected(connectionInvalid(
            QStringLiteral("the Music stand-in sent a reply that cannot be read (signature \"%1\")")
                .arg(reply.signature())));
    }
    if (reply.type() != QDBusMessage::ErrorMessage)
        return std::unexpected(connectionInvalid(QStringLiteral("no reply from the Music stand-in")));
    if (reply.errorName() == StandInBus::scriptErrorName) {
        if (auto error = StandInBus::decodeScriptError(reply.errorMessage()))
            return std::unexpected(*error);
        return std::unexpected(
            connectionInvalid(QStringLiteral("the Music stand-in sent a script error that cannot be read")));
    }
    const QString name = reply.errorName();
    const bool noAnswer = name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || name == QLatin1String("org.freedesktop.DBus.Error.Timeout");
    if (noAnswer && waited.elapsed() >= callTimeoutMs - 1000)
        return std::unexpected(ScriptError{-1712, QStringLiteral("AppleEvent timed out.")});
    if (isMissingService(reply))
        return std::unexpected(notRunning(QStringLiteral("the Music stand-in left the session bus")));
    return std::unexpected(connectionInvalid(QStringLiteral("%1: %2").arg(name, reply.errorMessage())));
}

std::optional<ScriptError> DBusScriptHost::launchProgram(QDBusConnection &bus)
{
    const QString program = QFileInfo(m_programPath).fileName();
    QProcess process;
    process.setProgram(m_programPath);
    process.setArguments(m_programArguments);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return notRunning(QStringLiteral("cannot start %1: %2").arg(m_programPath, process.errorString()));
    // A program that refuses to start (its library file unreadable, say) exits at once;
    // there is no point waiting for it then.
    auto hasExited = [pid] { return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; };
    QDBusConnectionInterface *daemon = bus.interface();
    const QDeadlineTimer deadline(launchTimeoutMs);
    while (true) {
        // Looked at before the name: an instance that lost the name to another one exits
        // only after that one holds it.
        const bool exited = hasExited();
        const QDBusReply<bool> registered = daemon->isServiceRegistered(StandInBus::serviceName);
        if (registered.isValid() && registered.value())
            return std::nullopt;
        if (exited) {
            // The library is the one thing it refuses to start over that a person can
            // mend: the same check it made says which file and what is wrong with it.
            const QString library = libraryOf(m_programArguments);
            if (const std::optional<QString> problem = StandInService::libraryProblem(library))
                return notRunning(QStringLiteral("%1 cannot read the library file %2: %3. The file was left "
                                                 "as it is; repair it or move it aside, then Retry")
                                      .arg(program, library, *problem));
            return notRunning(QStringLiteral("%1 stopped right after it was started").arg(program));
        }
        if (deadline.hasExpired())
            return notRunning(QStringLiteral("%1 did not appear on the session bus within %2 seconds")
                                  .arg(program)
                                  .arg(launchTimeoutMs / 1000));
        QThread::msleep(50);
    }
}
