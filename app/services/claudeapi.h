#pragma once

#include "error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

#include "clock.h"
class SecretStore;
class WebClient;

// The app's only client of the language model's web API and the keeper of the user's API
// key: the key in the Secret Service, one Messages request with retries on overload, rate
// limiting and dropped connections, every failure mapped to a CallError, and the check of
// a key against the models list.
//
// The API host is fixed; only a loopback base (the web stand-in of tests and the demo) is
// taken instead, so the key never travels anywhere else.
class ClaudeAPI : public QObject
{
    Q_OBJECT
public:
    // A failed call, with the text the user reads.
    class CallError : public Error
    {
    public:
        enum class Kind { network, api, noKey, invalidKey, outOfCredit, rateLimited, overloaded };
        explicit CallError(Kind kind, int status = 0, QString message = {})
            : m_kind(kind), m_status(status), m_message(std::move(message))
        {
        }
        [[nodiscard]] Kind kind() const { return m_kind; }
        [[nodiscard]] int status() const { return m_status; } // api only
        // network: the failure's own words; api: the service's message.
        [[nodiscard]] const QString &message() const { return m_message; }
        [[nodiscard]] QString description() const override;
        friend bool operator==(const CallError &a, const CallError &b)
        {
            return a.m_kind == b.m_kind && a.m_status == b.m_status && a.m_message == b.m_message;
        }

    private:
        Kind m_kind;
        int m_status;
        QString m_message;
    };

    // A key that could not be stored; the key stored before (if any) is kept.
    class KeyError : public Error
    {
    public:
        enum class Kind { notPrintable, notStored };
        explicit KeyError(Kind kind) : m_kind(kind) {}
        [[nodiscard]] Kind kind() const { return m_kind; }
        [[nodiscard]] QString description() const override;

    private:
        Kind m_kind;
    };

    // The answer of a key check.
    struct KeyCheck
    {
        enum class Outcome { works, refused, unchecked };
        Outcome outcome = Outcome::unchecked;
        QString message; // refused and unchecked
        friend bool operator==(const KeyCheck &, const KeyCheck &) = default;
    };

    static constexpr const char *keyService = "com.velstrad.Tavorin.anthropic";
    static constexpr const char *keyAccount = "api-key";
    static constexpr int messagesTimeoutMs = 120'000;
    static constexpr int modelsTimeoutMs = 60'000;
    // A call makes at most this many retries (four requests in all).
    static constexpr int maxRetries = 3;
    static constexpr qint64 maxBackOffMs = 30'000;

    // The real API and the account console the out-of-credit text names.
    [[nodiscard]] static QUrl realBase();
    [[nodiscard]] static QString consoleHost();

    // base: where the API lives; taken only when it is on the loopback interface,
    // otherwise the real API. The clock times the back-off waits; the secret store holds
    // the key. Both must outlive the client.
    ClaudeAPI(const QUrl &base, Clock *clock, SecretStore *secrets, QObject *parent = nullptr);

    [[nodiscard]] QUrl base() const { return m_base; }

    // The stored key; nothing when none is stored or it cannot be read.
    QCoro::Task<std::optional<QString>> storedKey();
    // Stores the key in place of the old one, which stays when this fails. Throws
    // KeyError: a key with characters outside printable ASCII is refused before it is
    // stored (it could never be sent in a header).
    QCoro::Task<> saveKey(QString key);
    // Removes the key; no key is not an error.
    QCoro::Task<> deleteKey();

    // One Messages request with the stored key; the reply's body on success. Throws
    // CallError.
    QCoro::Task<QByteArray> send(QJsonObject body);
    // Checks a key (not the stored one) against the models list, once.
    QCoro::Task<KeyCheck> checkKey(QString key);

    // Only printable ASCII, and not empty: what an HTTP header can carry unchanged.
    [[nodiscard]] static bool isUsableKey(const QString &key);
    // The service's message in an error body ("error"."message"), as plain one-line text.
    [[nodiscard]] static std::optional<QString> errorMessage(const QByteArray &body);

signals:
    // A save succeeded (true) or the key was deleted (false).
    void keyChanged(bool stored);

private:
    QUrl m_base;
    QPointer<Clock> m_clock;
    QPointer<SecretStore> m_secrets;
    WebClient *m_messages;
    WebClient *m_models;
};
