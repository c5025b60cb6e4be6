#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// Keys in the desktop's Secret Service (through QtKeychain), never in a file: there is
// no plaintext fallback. TAVORIN_KEYRING_SERVICE_SUFFIX is appended to every service
// name, so the demo and the tests keep to entries of their own.
class SecretStore : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *suffixVariable = "TAVORIN_KEYRING_SERVICE_SUFFIX";

    using QObject::QObject;

    // The stored secret; nothing when there is no entry or the keyring cannot be read.
    QCoro::Task<std::optional<QString>> read(QString service, QString account);
    // Stores the secret, replacing the entry's value in place (the old value stays until
    // the new one is in). Whether it was stored.
    QCoro::Task<bool> write(QString service, QString account, QString secret);
    // Removes the entry; true also when there was none.
    QCoro::Task<bool> remove(QString service, QString account);

    // The service name as the keyring sees it (with the environment's suffix).
    [[nodiscard]] static QString keyringService(const QString &service);
};
