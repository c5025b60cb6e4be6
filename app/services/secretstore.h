#pragma once

#include "error.h"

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

    // Whether the keyring that holds the keys (the Secret Service's default collection) is
    // locked: a locked keyring answers reads with nothing, as if no key were stored. False
    // when there is no Secret Service or it does not answer.
    QCoro::Task<bool> keyringLocked();

    // The keyring's code of the last failed operation (0 after a success).
    [[nodiscard]] int lastError() const { return m_lastError; }

    // The service name as the keyring sees it (with the environment's suffix).
    [[nodiscard]] static QString keyringService(const QString &service);

private:
    int m_lastError = 0;
};

// The keyring refused to store a key.
class KeychainError : public Error
{
public:
    explicit KeychainError(int status) : m_status(status) {}
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] QString description() const override { return QStringLiteral("Keychain error ") + QString::number(m_status); }

private:
    int m_status;
};
