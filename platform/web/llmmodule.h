#pragma once

#include "webmodule.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

// The language-model service of the web stand-in, under /llm/: the Messages endpoint
// (POST v1/messages) and the models list (GET v1/models). An answer is derived from the
// song facts and the vibe list of the request with a fixed seed, so the same request gets
// the same answer on every run; its usage figures follow from the texts sent and
// received. Each failure the client handles can be switched on for the next requests.
class LlmModule : public WebModule
{
    Q_OBJECT
public:
    enum class Failure {
        overloaded,   // 529
        unavailable,  // 503
        rateLimited,  // 429
        outOfCredit,  // 400 about the credit balance
        invalidKey,   // 401
        badRequest,   // 400 about something else
        notFound,     // 404 with a body that is not JSON
        refusal,      // 200, the model declined
        truncated,    // 200, cut off at the token limit
        noAnswer,     // 200, ending in a tool block with no answer text
        notJson,      // 200, a body that is not JSON
        notObject,    // 200, JSON that is not an object
        dropConnection, // the connection is closed without an answer
    };

    // One answered Messages request: the model and the usage the reply reported.
    struct Served
    {
        QString model;
        QJsonObject usage;
    };

    static constexpr quint64 salt = 0x11B5;

    explicit LlmModule(QObject *parent = nullptr);

    // The next `times` requests fail this way, after the failures already queued (a
    // negative count: every request until cleared). retryAfter: the "retry-after" header
    // sent with an overload or rate limit reply; none when empty.
    void setFailure(Failure failure, int times = 1, const QByteArray &retryAfter = {});
    void clearFailures();
    // The keys accepted; when empty, every key that starts with "sk-ant-".
    void setAcceptedKeys(const QSet<QString> &keys) { m_keys = keys; }

    [[nodiscard]] const QList<Served> &served() const { return m_served; }
    void clearServed() { m_served.clear(); }

    // The answer object a request for these facts and vibes gets (what the reply's last
    // text block holds), and whether the model searched the web for it.
    struct Decision
    {
        QJsonObject answer;
        int searches = 0;
    };
    [[nodiscard]] static Decision decide(const QString &title, const QString &artist, const QStringList &vibeNames,
                                         bool mayUseWeb);

protected:
    WebAnswer answer(const WebRequest &request) override;

private:
    [[nodiscard]] WebAnswer messages(const WebRequest &request, std::optional<Failure> failure);
    [[nodiscard]] bool keyAccepted(const WebRequest &request) const;
    struct Switched
    {
        Failure failure;
        QByteArray retryAfter;
    };
    [[nodiscard]] std::optional<Switched> takeFailure();

    QList<Switched> m_failures;
    std::optional<Switched> m_always;
    QSet<QString> m_keys;
    QSet<QString> m_cachedSystems;
    QList<Served> m_served;
};
