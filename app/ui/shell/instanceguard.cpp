#include "instanceguard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray comeForward = QByteArrayLiteral("come-forward\n");
const QByteArray cameForward = QByteArrayLiteral("came-forward\n");

// Whether the program at the other end of a connection runs as this user. The socket has
// no file, so no file permission keeps other users out: the kernel's word on the peer does.
bool peerIsThisUser(const QLocalSocket &socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// What is under the lock's name when it is not a lock file, its links not followed: "a
// folder", "a pipe" and so on; empty for a plain file or nothing. The lock is read only
// when it is a plain file: a pipe would hold the read for ever, a folder is never taken
// over, and a link is never removed as a stale lock.
QString inTheWay(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    switch (info.st_mode & S_IFMT) {
    case S_IFDIR:
        return QStringLiteral("a folder");
    case S_IFIFO:
        return QStringLiteral("a pipe");
    case S_IFLNK:
        return QStringLiteral("a link");
    case S_IFSOCK:
        return QStringLiteral("a socket");
    case S_IFCHR:
    case S_IFBLK:
        return QStringLiteral("a device");
    default:
        return QStringLiteral("something else");
    }
}
} // namespace

InstanceGuard::InstanceGuard(QString dataFolder, QObject *parent)
    : QObject(parent), m_folder(std::move(dataFolder)), m_lock(m_folder + QStringLiteral("/tavorin.lock"))
{
    // The lock is the running app's for as long as it runs, however long; one whose
    // process has ended is taken over at once.
    m_lock.setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard()
{
    if (m_server)
        m_server->close();
}

void InstanceGuard::release()
{
    if (m_server)
        m_server->close();
    m_lock.unlock();
}

QString InstanceGuard::socketNameFor(const QString &folder)
{
    // The folder as the system knows it, its device and inode: every path that leads to it
    // (a link, a bind mount, a relative path), all of which share its lock, gives the same
    // name, and nothing in a path can make another folder's. The user's ID is in it too: the
    // name is in the kernel's abstract namespace, shared by every user of the machine, so no
    // file is made for it and none is left when the app ends, however it ends. It begins
    // with a slash so that it is used as it is, not put under the temporary folder's path,
    // which may differ between two starts.
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    return QStringLiteral("/tavorin/user-%1/folder-%2-%3")
        .arg(QString::number(::getuid()), QString::number(quint64(info.st_dev), 16), QString::number(quint64(info.st_ino), 16));
}

InstanceGuard::Outcome InstanceGuard::claim()
{
    if (!QDir().mkpath(m_folder))
        return Outcome::first;
    m_socketName = socketNameFor(m_folder);
    if (const QString found = inTheWay(m_lock.fileName()); !found.isEmpty()) {
        m_heading = QStringLiteral("Tavorin can't start");
        m_message = QStringLiteral("%1 is %2, not a file. Tavorin keeps its lock there while it runs, so that only "
                                   "one Tavorin at a time uses the data in %3. Move it out of that folder or rename "
                                   "it, then start Tavorin again.")
                        .arg(QDir::toNativeSeparators(m_lock.fileName()), found, QDir::toNativeSeparators(m_folder));
        return Outcome::refused;
    }
    // The lock may be held by an app that is just ending: asked again for a moment.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (m_lock.tryLock(0)) {
            listen();
            return Outcome::first;
        }
        if (m_lock.error() != QLockFile::LockFailedError)
            return Outcome::first; // no lock can be made here: not guarded
        if (askToComeForward())
            return Outcome::broughtForward;
        if (waited.elapsed() >= 1000)
            break;
        QThread::msleep(100);
    }
    qint64 pid = 0;
    QString host;
    QString app;
    m_heading = QStringLiteral("Tavorin is already running");
    if (!m_lock.getLockInfo(&pid, &host, &app) || pid <= 0) {
        // A lock that names no process (cut short when the computer went off while it was
        // being made, say) is never taken over: it may be a running app's, just made.
        m_heading = QStringLiteral("Tavorin can't start");
        m_message = QStringLiteral("The lock %1 names no running Tavorin, so this start ends. If no Tavorin is "
                                   "running, move that file out of its folder or rename it, then start Tavorin again.")
                        .arg(QDir::toNativeSeparators(m_lock.fileName()));
        return Outcome::refused;
    }
    m_message = QStringLiteral("Tavorin (process %1) is already running with the data in %2 and did not answer, so "
                               "this start ends. Quit the running Tavorin (or end process %1), then start Tavorin "
                               "again.")
                    .arg(QString::number(pid), QDir::toNativeSeparators(m_folder));
    return Outcome::refused;
}

bool InstanceGuard::askToComeForward()
{
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(m_socketName);
    // Only an app of this user is asked: the name is known to every user of the machine.
    if (!socket.waitForConnected(answerTimeoutMs) || !peerIsThisUser(socket))
        return false;
    socket.write(comeForward);
    if (!socket.waitForBytesWritten(answerTimeoutMs))
        return false;
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    while (!answer.endsWith('\n') && waited.elapsed() < answerTimeoutMs) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(answerTimeoutMs - waited.elapsed())))
            break;
        answer += socket.readAll();
    }
    return answer == cameForward;
}

void InstanceGuard::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!m_server->listen(m_socketName)) {
        qWarning("tavorin: a later start cannot reach this one (%s); it will say so and end",
                 qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsThisUser(*socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == comeForward) {
                    if (m_bringForward)
                        m_bringForward();
                    socket->write(cameForward);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
}
