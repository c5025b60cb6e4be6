#include "instanceguard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <sys/socket.h>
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

QString InstanceGuard::serverName() const
{
    // A socket name must be short, and the data folder's path may not be: the folder's hash
    // names it. The name is in the kernel's abstract namespace, so no file is made for it and
    // none is left when the app ends, however it ends.
    const QByteArray folder = QFileInfo(m_folder).absoluteFilePath().toUtf8();
    return QStringLiteral("tavorin-")
        + QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24));
}

InstanceGuard::Outcome InstanceGuard::claim()
{
    if (!QDir().mkpath(m_folder))
        return Outcome::first;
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
    m_lock.getLockInfo(&pid, &host, &app);
    const QString holder = pid > 0 ? QStringLiteral("Tavorin (process %1)").arg(pid) : QStringLiteral("Tavorin");
    m_message = QStringLiteral("%1 is already running with the data in %2 and did not answer, so this start ends. "
                               "Quit the running Tavorin (or end process %3), then start Tavorin again.")
                    .arg(holder, QDir::toNativeSeparators(m_folder), pid > 0 ? QString::number(pid) : QStringLiteral("tavorin"));
    return Outcome::refused;
}

bool InstanceGuard::askToComeForward()
{
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(answerTimeoutMs))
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
    if (!m_server->listen(serverName())) {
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
