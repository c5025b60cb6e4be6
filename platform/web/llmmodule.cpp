#include "llmmodule.h"

#include "weblibrary.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

WebAnswer errorAnswer(int status, const QString &type, const QString &message)
{
    const QJsonObject body{{QStringLiteral("type"), QStringLiteral("error")},
                           {QStringLiteral("error"), QJsonObject{{QStringLiteral("type"), type},
                                                                 {QStringLiteral("message"), message}}}};
    return WebAnswer::json(QJsonDocument(body), status);
}

// The value after "<label>: " on the first line that starts with it.
QString factLine(const QString &text, const QString &label)
{
    for (const QString &line : text.split(u'\n')) {
        if (line.startsWith(label + QStringLiteral(": ")))
            return line.mid(label.size() + 2);
    }
    return {};
}

QString systemTextOf(const QJsonObject &request)
{
    QString text;
    for (const QJsonValue &block : request.value(QStringLiteral("system")).toArray())
        text += block.toObject().value(QStringLiteral("text")).toString();
    return text;
}

QString userTextOf(const QJsonObject &request)
{
    QString text;
    for (const QJsonValue &message : request.value(QStringLiteral("messages")).toArray())
        text += message.toObject().value(QStringLiteral("content")).toString();
    return text;
}

QStringList vibeNamesOf(const QJsonObject &request)
{
    const QJsonArray names = request.value(QStringLiteral("output_config")).toObject()
                                 .value(QStringLiteral("format")).toObject()
                                 .value(QStringLiteral("schema")).toObject()
                                 .value(QStringLiteral("properties")).toObject()
                                 .value(QStringLiteral("vibes")).toObject()
                                 .value(QStringLiteral("items")).toObject()
                                 .value(QStringLiteral("properties")).toObject()
                                 .value(QStringLiteral("name")).toObject()
                                 .value(QStringLiteral("enum")).toArray();
    QStringList list;
    for (const QJsonValue &name : names)
        list.append(name.toString());
    return list;
}

QJsonObject textBlock(const QString &text)
{
    return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

QJsonObject searchBlock(const QString &query)
{
    return {{QStringLiteral("type"), QStringLiteral("server_tool_use")},
            {QStringLiteral("id"), QStringLiteral("srvtoolu_standin")},
            {QStringLiteral("name"), QStringLiteral("web_search")},
            {QStringLiteral("input"), QJsonObject{{QStringLiteral("query"), query}}}};
}

} // namespace

LlmModule::LlmModule(QObject *parent)
    : WebModule(QStringLiteral("llm"), parent)
{
}

void LlmModule::setFailure(Failure failure, int times, const QByteArray &retryAfter)
{
    if (times < 0)
        m_always = Switched{failure, retryAfter};
    for (int i = 0; i < times; ++i)
        m_failures.append({failure, retryAfter});
}

void LlmModule::clearFailures()
{
    m_failures.clear();
    m_always.reset();
}

std::optional<LlmModule::Switched> LlmModule::takeFailure()
{
    if (!m_failures.isEmpty())
        return m_failures.takeFirst();
    return m_always;
}

bool LlmModule::keyAccepted(const WebRequest &request) const
{
    const QString key = QString::fromLatin1(request.header("x-api-key"));
    return m_keys.isEmpty() ? key.startsWith(QStringLiteral("sk-ant-")) : m_keys.contains(key);
}

LlmModule::Decision LlmModule::decide(const QString &title, const QString &artist, const QStringList &vibeNames,
                                      bool mayUseWeb)
{
    const QString song = title + u'\n' + artist;
    const quint64 bucket = WebLibrary::seeded(song, salt) % 10;
    QString knows = bucket < 6 ? QStringLiteral("song") : bucket < 8 ? QStringLiteral("artist_only") : QStringLiteral("no");
    int searches = 0;
    if (mayUseWeb && bucket >= 6) {
        // A search finds most songs the model did not know by heart.
        searches = 1;
        if (bucket < 9)
            knows = QStringLiteral("song");
    }
    QJsonArray vibes;
    if (knows == QStringLiteral("song")) {
        QList<std::pair<quint64, QString>> scored;
        for (const QString &name : vibeNames)
            scored.append({WebLibrary::seeded(song + u'\n' + name, salt) % 100, name});
        std::sort(scored.begin(), scored.end());
        for (const auto &[score, name] : scored) {
            if (score >= 30 || vibes.size() >= 4)
                break;
            const QString confidence = score < 10 ? QStringLiteral("high")
                : score < 20                      ? QStringLiteral("medium")
                                                  : QStringLiteral("low");
            vibes.append(QJsonObject{{QStringLiteral("name"), name},
                                     {QStringLiteral("confidence"), confidence},
                                     {QStringLiteral("reason"),
                                      QString(QStringLiteral("The recording comes across as ") + name.toLower() + u'.')}});
        }
    }
    return {QJsonObject{{QStringLiteral("knows"), knows},
                        {QStringLiteral("source"), searches > 0 ? QStringLiteral("web") : QStringLiteral("memory")},
                        {QStringLiteral("vibes"), vibes}},
            searches};
}

WebAnswer LlmModule::answer(const WebRequest &request)
{
    const std::optional<Switched> switched = takeFailure();
    if (switched) {
        const std::optional<Failure> failure = switched->failure;
        WebAnswer failed;
        switch (*failure) {
        case Failure::overloaded: failed = errorAnswer(529, QStringLiteral("overloaded_error"), QStringLiteral("Overloaded")); break;
        case Failure::unavailable:
            failed = errorAnswer(503, QStringLiteral("api_error"), QStringLiteral("Service unavailable"));
            break;
        case Failure::rateLimited:
            failed = errorAnswer(429, QStringLiteral("rate_limit_error"),
                                 QStringLiteral("Number of requests has exceeded your rate limit"));
            break;
        case Failure::outOfCredit:
            failed = errorAnswer(400, QStringLiteral("invalid_request_error"),
                                 QStringLiteral("Your Credit Balance is too low to access the API. Please go to Plans "
                                                "& Billing to upgrade or purchase credits."));
            break;
        case Failure::invalidKey:
            failed = errorAnswer(401, QStringLiteral("authentication_error"), QStringLiteral("invalid x-api-key"));
            break;
        case Failure::badRequest:
            failed = errorAnswer(400, QStringLiteral("invalid_request_error"),
                                 QStringLiteral("max_tokens: must be at most 64000"));
            break;
        case Failure::notFound: failed = WebAnswer::bytes("Not Found", "text/plain", 404); break;
        case Failure::notJson: failed = WebAnswer::notJson(200); break;
        case Failure::notObject: failed = WebAnswer::bytes("[]", "application/json", 200); break;
        case Failure::dropConnection: failed = WebAnswer::empty(200); failed.dropConnection = true; break;
        case Failure::refusal:
        case Failure::truncated:
        case Failure::noAnswer:
            if (request.path == QStringLiteral("v1/messages"))
                return messages(request, failure);
            failed = errorAnswer(500, QStringLiteral("api_error"), QStringLiteral("Internal server error"));
            break;
        }
        if (!switched->retryAfter.isEmpty() && (failed.status == 429 || failed.status == 529 || failed.status == 503))
            failed.headers.append({"retry-after", switched->retryAfter});
        return failed;
    }
    if (request.path == QStringLiteral("v1/models") && request.method == "GET") {
        if (!keyAccepted(request))
            return errorAnswer(401, QStringLiteral("authentication_error"), QStringLiteral("invalid x-api-key"));
        QJsonArray models;
        for (const auto &[id, name] : {std::pair{"claude-haiku-5-5", "Haiku 5.5"}, std::pair{"claude-sonnet-5-5", "Sonnet 5.5"}}) {
            models.append(QJsonObject{{QStringLiteral("id"), QLatin1String(id)},
                                      {QStringLiteral("type"), QStringLiteral("model")},
                                      {QStringLiteral("display_name"), QLatin1String(name)}});
        }
        return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("data"), models},
                                                         {QStringLiteral("has_more"), false}}));
    }
    if (request.path == QStringLiteral("v1/messages") && request.method == "POST")
        return messages(request, std::nullopt);
    return errorAnswer(404, QStringLiteral("not_found_error"), QStringLiteral("Not found"));
}

WebAnswer LlmModule::messages(const WebRequest &request, std::optional<Failure> failure)
{
    if (!keyAccepted(request))
        return errorAnswer(401, QStringLiteral("authentication_error"), QStringLiteral("invalid x-api-key"));
    if (request.header("anthropic-version").isEmpty())
        return errorAnswer(400, QStringLiteral("invalid_request_error"),
                           QStringLiteral("anthropic-version: header is required"));
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        return errorAnswer(400, QStringLiteral("invalid_request_error"), QStringLiteral("The body is not valid JSON"));
    const QJsonObject body = document.object();
    const QString model = body.value(QStringLiteral("model")).toString();
    if (model != QStringLiteral("claude-haiku-5-5") && model != QStringLiteral("claude-sonnet-5-5"))
        return errorAnswer(404, QStringLiteral("not_found_error"), QStringLiteral("model: ") + model.left(60));

    const QString system = systemTextOf(body);
    const QString user = userTextOf(body);
    const QString title = factLine(user, QStringLiteral("Title"));
    const QString artist = factLine(user, QStringLiteral("Artist"));
    const QJsonArray tools = body.value(QStringLiteral("tools")).toArray();
    const bool mayUseWeb = !tools.isEmpty() && tools.first().toObject().value(QStringLiteral("max_uses")).toInt() >= 1;
    const Decision decision = decide(title, artist, vibeNamesOf(body), mayUseWeb);
    const QString answerText = QString::fromUtf8(QJsonDocument(decision.answer).toJson(QJsonDocument::Compact));

    QJsonArray content;
    if (decision.searches > 0) {
        content.append(textBlock(QStringLiteral("I'll look this song up.")));
        content.append(searchBlock(title + u' ' + artist));
    }
    QString stopReason = QStringLiteral("end_turn");
    if (failure == Failure::refusal) {
        stopReason = QStringLiteral("refusal");
        content.append(textBlock(QStringLiteral("I can't help with that.")));
    } else if (failure == Failure::truncated) {
        stopReason = QStringLiteral("max_tokens");
        content.append(textBlock(answerText.left(answerText.size() / 2)));
    } else if (failure == Failure::noAnswer) {
        content.append(searchBlock(title));
    } else {
        content.append(textBlock(answerText));
    }
    // The system text is cached after its first use, as the real service does with the
    // request's cache mark.
    const bool cached = m_cachedSystems.contains(system);
    m_cachedSystems.insert(system);
    QJsonObject usage{{QStringLiteral("input_tokens"), 20 + user.size() / 4},
                      {QStringLiteral("output_tokens"), 1 + answerText.size() / 4},
                      {QStringLiteral("cache_creation_input_tokens"), cached ? 0 : system.size() / 4},
                      {QStringLiteral("cache_read_input_tokens"), cached ? system.size() / 4 : 0}};
    if (decision.searches > 0)
        usage.insert(QStringLiteral("server_tool_use"),
                     QJsonObject{{QStringLiteral("web_search_requests"), decision.searches}});
    m_served.append({model, usage});
    const QJsonObject reply{{QStringLiteral("id"), QStringLiteral("msg_standin_%1").arg(m_served.size())},
                            {QStringLiteral("type"), QStringLiteral("message")},
                            {QStringLiteral("role"), QStringLiteral("assistant")},
                            {QStringLiteral("model"), model},
                            {QStringLiteral("content"), content},
                            {QStringLiteral("stop_reason"), stopReason},
                            {QStringLiteral("stop_sequence"), QJsonValue::Null},
                            {QStringLiteral("usage"), usage}};
    return WebAnswer::json(QJsonDocument(reply));
}
