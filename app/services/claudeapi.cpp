/*
 * Talks to Anthropic's web API with a key that is read from the secret store anew for each send,
 * so a saved key counts from the next call on. A request goes through storedKey, the key test and
 * then a loop that repeats it or turns the answer into a CallError. checkKey takes a key by
 * argument and asks once, through a second web client with its own time limit. The methods are
 * coroutines, and the object can be destroyed while one waits; a QPointer to it is tested before
 * members are used after such a wait.
 */
#include "claudeapi.h"

#include "clock.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "vibeprompt.h"
#include "webclient.h"

#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcClaude, "com.velstrad.Tavorin.vibes")

// The longest service message shown to the user.
constexpr qsizetype messageLimit = 300;

// The two endpoints are asked with different version headers, so each constant belongs to its own
// request.
const QByteArray messagesVersion = QByteArray("2026-10-21");
const QByteArray modelsVersion = QByteArray("2023-06-01");

// The wait a "retry-after" header asks for, in milliseconds, when it is a decimal number
// of seconds; never more than `cap`. The cap comes before the rounding: a number of
// seconds past what 64 bits hold must not round to nonsense.
std::optional<qint64> retryAfterMs(const QByteArray &header, qint64 cap)
{
    const QByteArray text = header.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    for (const char c : text) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.'))
            return std::nullopt;
    }
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    // "1.5" gives 1500 ms; "120" gives 120000, which a cap of 30000 cuts to 30000.
    return qint64(std::llround(std::min(seconds * 1000.0, double(cap))));
}

// Server faults that may pass by themselves and are worth a repeat. 429 is not among them: send
// repeats it too, but reports it as rateLimited.
bool isOverloaded(int status)
{
    return status == 500 || status == 502 || status == 503 || status == 504 || status == 529;
}

} // namespace

QString ClaudeAPI::CallError::description() const
{
    // The switch names every kind and has no default, so a compiler can warn when a new kind lacks
    // its text.
    switch (m_kind) {
    case Kind::network: return QStringLiteral("Couldn't reach Anthropic: ") + m_message;
    case Kind::api: return QStringLiteral("Anthropic error ") + QString::number(m_status) + QStringLiteral(": ") + m_message;
    case Kind::noKey: return QStringLiteral("No Claude key. Add one in Settings \u203A Accounts.");
    case Kind::invalidKey:
        return QStringLiteral("Anthropic doesn't accept the Claude key. Check it in Settings \u203A Accounts.");
    case Kind::outOfCredit:
        return QStringLiteral("Your Anthropic account is out of credit. Add credit at ") + ClaudeAPI::consoleHost()
            + QStringLiteral(" \u203A Billing.");
    case Kind::rateLimited:
        return QStringLiteral("Anthropic is limiting requests; tried several times. Try again in a minute.");
    case Kind::overloaded: return QStringLiteral("Anthropic is busy; tried several times. Try again later.");
    }
    return {};
}

QString ClaudeAPI::KeyError::description() const
{
    if (m_kind == Kind::notPrintable)
        return QStringLiteral("That isn't a Claude key: a key holds only letters, digits and punctuation.");
    return QStringLiteral("Couldn't store the Claude key in the keyring. The key stored before is kept.");
}

QUrl ClaudeAPI::realBase() { return QUrl(QStringLiteral("https://api.anthropic.com/")); }
QString ClaudeAPI::consoleHost() { return QStringLiteral("console.anthropic.com"); }

ClaudeAPI::ClaudeAPI(const QUrl &base, Clock *clock, SecretStore *secrets, QObject *parent)
    : QObject(parent)
    , m_base(ServiceEndpoints::isLoopback(base) ? base : realBase())
    , m_clock(clock)
    , m_secrets(secrets)
    , m_messages(new WebClient(this))
    , m_models(new WebClient(this))
{
    // An invalid address, such as an empty one, means the real API without a warning; the log line
    // is for a valid address on some other host.
    if (base.isValid() && !ServiceEndpoints::isLoopback(base) && base.host() != realBase().host())
        qCWarning(lcClaude) << "The language-model address is not the real API nor on this computer; using the real API.";
    m_messages->setTimeoutMs(messagesTimeoutMs);
    m_models->setTimeoutMs(modelsTimeoutMs);
}

bool ClaudeAPI::isUsableKey(const QString &key)
{
    // all_of is true for an empty string, hence the separate test. Nothing is trimmed: a key
    // pasted with a line break (0x0A) or holding "é" (0xE9) is refused whole.
    return !key.isEmpty()
        && std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
}

std::optional<QString> ClaudeAPI::errorMessage(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that is not JSON yields empty objects all the way down, so the chain needs no checks
    // between its steps; callers then fall back to "HTTP " and the status.
    const QJsonValue message = document.object().value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
    if (!document.isObject() || !message.isString())
        return std::nullopt;
    return VibePrompt::factText(message.toString(), messageLimit);
}

QCoro::Task<std::optional<QString>> ClaudeAPI::storedKey()
{
    if (!m_secrets)
        co_return std::nullopt;
    std::optional<QString> key = co_await m_secrets->read(QString::fromLatin1(keyService), QString::fromLatin1(keyAccount));
    // An empty entry counts as no key, so send reports noKey and not invalidKey.
    if (key && key->isEmpty())
        key.reset();
    co_return key;
}

QCoro::Task<> ClaudeAPI::saveKey(QString key)
{
    if (!isUsableKey(key))
        throw KeyError(KeyError::Kind::notPrintable);
    // The new key is written over the old one: a failed write leaves the old key, never
    // none.
    QPointer<ClaudeAPI> self(this);
    bool stored = false;
    if (m_secrets)
        stored = co_await m_secrets->write(QString::fromLatin1(keyService), QString::fromLatin1(keyAccount), key);
    // A missing secret store ends here as well, as a key that was not stored.
    if (!stored)
        throw KeyError(KeyError::Kind::notStored);
    // The key is stored even if this object went away during the write; only the signal is
    // dropped.
    if (self)
        emit keyChanged(true);
}

QCoro::Task<> ClaudeAPI::deleteKey()
{
    QPointer<ClaudeAPI> self(this);
    bool removed = false;
    if (m_secrets)
        removed = co_await m_secrets->remove(QString::fromLatin1(keyService), QString::fromLatin1(keyAccount));
    // A removal that did not happen sends no signal, so listeners go on counting the key as
    // stored.
    if (removed && self)
        emit keyChanged(false);
}

QCoro::Task<QByteArray> ClaudeAPI::send(QJsonObject body)
{
    const std::optional<QString> key = co_await storedKey();
    if (!key)
        throw CallError(CallError::Kind::noKey);
    if (!isUsableKey(*key))
        throw CallError(CallError::Kind::invalidKey); // never put into a header
    // A relative path replaces what follows the last slash of the base, so a base with a path of
    // its own must end in a slash to keep it.
    const QUrl url = m_base.resolved(QUrl(QStringLiteral("v1/messages")));
    const WebHeaders headers{{QByteArray("x-api-key"), key->toLatin1()},
                             {QByteArray("anthropic-version"), messagesVersion},
                             {QByteArray("content-type"), QByteArray("application/json")}};
    // Serialized once, so every repeat sends the same bytes.
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QPointer<ClaudeAPI> self(this);
    // Counts resends after a lost connection and repeats after a busy answer together, so a call
    // makes at most four requests whatever the mix of failures.
    int retries = 0;
    const CallError gone(CallError::Kind::network, 0, WebReply::describe(WebReply::ErrorKind::cancelled));
    for (;;) {
        const WebReply reply = co_await m_messages->post(url, bytes, headers);
        // The web client is a child of this object and goes with it, so neither it nor any other
        // member may be touched before this test.
        if (!self)
            throw gone;
        if (!reply.hasAnswer()) {
            // A time-out or a dropped connection is sent again at once, twice at most.
            const bool resend = reply.error == WebReply::ErrorKind::timeout
                || reply.error == WebReply::ErrorKind::connection;
            if (resend && retries <= 1) {
                ++retries;
                continue;
            }
            throw CallError(CallError::Kind::network, 0, reply.errorText);
        }
        if (reply.status == 200)
            co_return reply.body;
        // Any status but 200 is a failure from here on.
        const QString message = errorMessage(reply.body).value_or(QStringLiteral("HTTP ") + QString::number(reply.status));
        const bool overloaded = isOverloaded(reply.status);
        if (!overloaded && reply.status != 429) {
            // An empty account answers with the general status 400, so only the message text tells
            // it from a malformed request.
            if (reply.status == 400 && message.contains(QStringLiteral("credit balance"), Qt::CaseInsensitive))
                throw CallError(CallError::Kind::outOfCredit);
            if (reply.status == 401 || reply.status == 403)
                throw CallError(CallError::Kind::invalidKey);
            throw CallError(CallError::Kind::api, reply.status, message);
        }
        if (retries >= maxRetries)
            throw CallError(overloaded ? CallError::Kind::overloaded : CallError::Kind::rateLimited);
        // Without a usable header the wait doubles: 2 s, 4 s and 8 s for retries 0, 1 and 2. A
        // resend has already raised the count, so a 429 right after one waits 4 s.
        const qint64 waitMs = std::min(retryAfterMs(reply.header(QByteArray("retry-after")), maxBackOffMs)
                                           .value_or(qint64(1000) << (retries + 1)),
                                       maxBackOffMs);
        // With no clock there is nothing to wait on, so the call gives up as if its retries were
        // spent and does not repeat at once.
        if (!m_clock)
            throw CallError(overloaded ? CallError::Kind::overloaded : CallError::Kind::rateLimited);
        co_await m_clock->sleep(waitMs);
        if (!self)
            throw gone;
        ++retries;
    }
}

QCoro::Task<ClaudeAPI::KeyCheck> ClaudeAPI::checkKey(QString key)
{
    if (!isUsableKey(key))
        co_return KeyCheck{KeyCheck::Outcome::refused, KeyError(KeyError::Kind::notPrintable).description()};
    const QUrl url = m_base.resolved(QUrl(QStringLiteral("v1/models")));
    const WebHeaders headers{{QByteArray("x-api-key"), key.toLatin1()}, {QByteArray("anthropic-version"), modelsVersion}};
    // After this wait only locals and static functions are used, so no guard on the object is
    // needed.
    const WebReply reply = co_await m_models->get(url, headers);
    if (!reply.hasAnswer())
        co_return KeyCheck{KeyCheck::Outcome::unchecked, reply.errorText};
    if (reply.status == 200)
        co_return KeyCheck{KeyCheck::Outcome::works, {}};
    const QString message = errorMessage(reply.body).value_or(QStringLiteral("HTTP ") + QString::number(reply.status));
    // Only 401 and 403 speak against the key. A 529 or a lost connection leaves it unchecked, so
    // an outage does not make a good key look wrong.
    const bool refused = reply.status == 401 || reply.status == 403;
    co_return KeyCheck{refused ? KeyCheck::Outcome::refused : KeyCheck::Outcome::unchecked, message};
}
