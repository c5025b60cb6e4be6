/*
 * Reads, writes and deletes secrets through QtKeychain jobs, and asks the desktop's Secret Service
 * over D-Bus whether its default collection is locked. The three key operations share one path:
 * makeJob builds the job, run starts it and waits for its finished signal, and the error code then
 * decides the answer. The code is also kept in m_lastError, which the operations share, so it
 * tells of whichever finished last. The store may be destroyed during a wait, so no member is
 * touched afterwards until a QPointer has confirmed that it still exists.
 */
#include "secretstore.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {
Q_LOGGING_CATEGORY(lcSecrets, "com.velstrad.Tavorin.secrets")

template<typename JobType>
std::unique_ptr<JobType> makeJob(const QString &service, const QString &account)
{
    auto job = std::make_unique<JobType>(SecretStore::keyringService(service));
    // The unique_ptr owns the job. If the job deleted itself after finishing, the callers could no
    // longer read its error and text, and the pointer would delete it a second time.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

// Starts the job on the next turn of the event loop, so even a job that fails at once
// finishes after this coroutine waits for it.
QCoro::Task<> run(QKeychain::Job &job)
{
    QMetaObject::invokeMethod(&job, &QKeychain::Job::start, Qt::QueuedConnection);
    // The job is held by reference only; the caller's frame owns it and stays suspended here, so
    // it outlives the wait.
    co_await qCoro(&job, &QKeychain::Job::finished);
}

// Told here, not in the coroutines: a message's category holder is a type of Qt's anonymous
// namespace, and the frame of a coroutine of the store would keep it.
void warnKeyringFailed(const char *what, QKeychain::Error error)
{
    qCWarning(lcSecrets) << what << error;
}
} // namespace

// Needs two calls: the first turns the alias "default" into a collection's object path, the second
// reads that collection's Locked property. An error, a timeout or an empty reply at either step
// gives false. No member is used, so no guard is needed after the waits.
QCoro::Task<bool> SecretStore::keyringLocked()
{
    static const QString secrets = QStringLiteral("org.freedesktop.secrets");
    // Applies to each call separately, so two slow answers can take about six seconds together.
    constexpr int timeoutMs = 3000;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QDBusMessage alias = QDBusMessage::createMethodCall(secrets, QStringLiteral("/org/freedesktop/secrets"),
                                                        QStringLiteral("org.freedesktop.Secret.Service"),
                                                        QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    QDBusPendingCall aliasCall = bus.asyncCall(alias, timeoutMs);
    const QDBusMessage aliasReply = co_await aliasCall;
    if (aliasReply.type() != QDBusMessage::ReplyMessage || aliasReply.arguments().isEmpty())
        co_return false;
    const QString collection = aliasReply.arguments().constFirst().value<QDBusObjectPath>().path();
    // The Secret Service answers "/" when no collection bears the alias.
    if (collection.isEmpty() || collection == u"/")
        co_return false;
    QDBusMessage get = QDBusMessage::createMethodCall(secrets, collection, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    QDBusPendingCall lockedCall = bus.asyncCall(get, timeoutMs);
    const QDBusMessage lockedReply = co_await lockedCall;
    if (lockedReply.type() != QDBusMessage::ReplyMessage || lockedReply.arguments().isEmpty())
        co_return false;
    // Properties.Get wraps its value in a D-Bus variant, which has to be opened before the boolean
    // can be read.
    co_return lockedReply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

QString SecretStore::keyringService(const QString &service)
{
    // The variable is read at each call; when it is unset the name stays as it was. With "-test"
    // set, "keys" becomes "keys-test".
    return service + QString::fromUtf8(qgetenv(suffixVariable));
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString service, QString account)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, account);
    const QPointer<SecretStore> self(this);
    co_await run(*job);
    if (!self) // the store went while the keyring answered
        co_return std::nullopt;
    // A missing entry is an ordinary answer here, so it counts as 0 and is not logged below.
    m_lastError = job->error() == QKeychain::EntryNotFound ? 0 : int(job->error());
    if (job->error() == QKeychain::NoError)
        co_return job->textData();
    if (job->error() != QKeychain::EntryNotFound)
        warnKeyringFailed("Reading a key from the keyring failed:", job->error());
    co_return std::nullopt;
}

QCoro::Task<bool> SecretStore::write(QString service, QString account, QString secret)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, account);
    job->setTextData(secret);
    const QPointer<SecretStore> self(this);
    co_await run(*job);
    // The keyring has finished its work even if the store is gone, so the true result is still
    // returned; only m_lastError and the warning are left out.
    if (!self)
        co_return job->error() == QKeychain::NoError;
    m_lastError = int(job->error());
    if (job->error() != QKeychain::NoError)
        warnKeyringFailed("Writing a key to the keyring failed:", job->error());
    co_return job->error() == QKeychain::NoError;
}

QCoro::Task<bool> SecretStore::remove(QString service, QString account)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, account);
    const QPointer<SecretStore> self(this);
    co_await run(*job);
    if (!self)
        co_return job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    // A missing entry counts as success, since the caller wanted it gone.
    m_lastError = job->error() == QKeychain::EntryNotFound ? 0 : int(job->error());
    if (m_lastError != 0) {
        warnKeyringFailed("Removing a key from the keyring failed:", job->error());
        co_return false;
    }
    co_return true;
}
