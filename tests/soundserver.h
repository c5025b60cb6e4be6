#pragma once

// A sound server of a test's own (PulseAudio with a null sink) in a folder of its own, to
// hang, end or take away under the app: the session's serves the other tests. It leads a
// process group of its own, so that signals to that group (a logout) reach what joins it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

struct SoundServer
{
    QProcess process;
    QString folder;
    bool frozen = false;

    [[nodiscard]] QString socket() const { return folder + QStringLiteral("/native"); }
    [[nodiscard]] QString address() const { return QStringLiteral("unix:") + socket(); }
    [[nodiscard]] pid_t pid() const { return pid_t(process.processId()); }

    bool start(const QString &in)
    {
        folder = in;
        if (!QDir().mkpath(folder + QStringLiteral("/run")) || !QDir().mkpath(folder + QStringLiteral("/home")))
            return false;
        QFile::setPermissions(folder + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/run"));
        env.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
        // Off the session's bus, whose sound server holds the name a second one would
        // take; and with no screen, so that no bus of its own is started for it that
        // would outlive the test.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("PULSE_SERVER"));
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(folder + QStringLiteral("/log"));
        process.setStandardErrorFile(folder + QStringLiteral("/log"));
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        process.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--system=false"), QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                       QStringLiteral("--load=module-null-sink"),
                       QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket()),
                       QStringLiteral("--log-target=stderr")});
        if (!process.waitForStarted())
            return false;
        return QTest::qWaitFor([this] { return QFileInfo(socket()).exists() || process.state() == QProcess::NotRunning; },
                               30000)
            && process.state() == QProcess::Running;
    }

    // Hangs it, as a server that no longer answers (its connections stay open), and lets it go.
    bool freeze()
    {
        frozen = ::kill(pid(), SIGSTOP) == 0;
        return frozen;
    }
    bool thaw()
    {
        if (!frozen)
            return true;
        frozen = false;
        return ::kill(pid(), SIGCONT) == 0;
    }

    ~SoundServer()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        thaw();
        process.kill();
        process.waitForFinished(10000);
    }
};

// Connections of other programs to a sound server, left waiting in its listen queue while
// it hangs (it takes none of them).
class WaitingPrograms
{
public:
    // Connects `count` of them; false when one could not get into the queue.
    bool connect(const QString &socketPath, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            m_fds.append(fd);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(socketPath);
            std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof(address.sun_path) - 1));
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0)
                return false;
        }
        return true;
    }
    ~WaitingPrograms()
    {
        for (const int fd : std::as_const(m_fds))
            ::close(fd);
    }

private:
    QList<int> m_fds;
};
