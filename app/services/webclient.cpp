#include "webclient.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <coroutine>
#include <memory>

namespace {

// Qt's own error strings name the address; only the kind of failure is kept.
WebReply::ErrorKind errorKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return WebReply::ErrorKind::none;
    case QNetworkReply::TimeoutError:
        return WebReply::ErrorKind::timeout;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::UnknownProxyError: // never used: no proxy
        return WebReply::ErrorKind::secureConnection;
    case QNetworkReply::OperationCanceledError:
        return WebReply::ErrorKind::cancelled;
    case QNetworkReply::InsecureRedirectError:
        return WebReply::ErrorKind::redirectRefused;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return WebReply::ErrorKind::connection;
    default:
        return WebReply::ErrorKind::other;
    }
}

// Headers that hold a key, a token or a login. Qt copies every request header onto a
// redirected request, so a request carrying one of them follows a redirect only within
// its own origin (scheme, host and port).
bool carriesSecret(const WebHeaders &headers)
{
    static const QList<QByteArray> secretNames{"authorization", "proxy-authorization", "x-api-key",
                                               "music-user-token", "cookie"};
    return std::ranges::any_of(headers, [](const auto &header) { return secretNames.contains(header.first.toLower()); });
}

// What the reader learns while the answer streams in.
struct ReadState
{
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
};

WebReply cancelledReply()
{
    WebReply reply;
    reply.error = WebReply::ErrorKind::cancelled;
    reply.errorText = WebReply::describe(reply.error);
    return reply;
}

} // namespace

// Suspends a request until its reply has finished, or until the client goes (cancelled).
// The reply's end resumes it from the event loop, after the reply has said everything.
struct WebClient::Waiting
{
    WebClient *client;
    QNetworkReply *reply;
    std::coroutine_handle<> handle;
    QMetaObject::Connection finished;
    bool listed = false;
    bool cancelled = false;

    // GCC 12 copies an awaiter before awaiting it: a copy is made before it is listed.
    Waiting(WebClient *client, QNetworkReply *reply) : client(client), reply(reply) { }
    // A frame destroyed while it waits (its task dropped unfinished) leaves the list.
    ~Waiting() { unlist(); }

    void unlist()
    {
        if (!listed)
            return;
        listed = false;
        QObject::disconnect(finished);
        client->m_waiting.removeOne(this);
    }
    bool await_ready() const noexcept { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        handle = awaiting;
        listed = true;
        client->m_waiting.append(this);
        finished = QObject::connect(
            reply, &QNetworkReply::finished, reply,
            [this] {
                unlist();
                handle.resume();
            },
            Qt::QueuedConnection);
    }
    // Whether the client ended the wait by going.
    bool await_resume() const noexcept { return cancelled; }
};

WebClient::WebClient(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    m_manager->setProxy(QNetworkProxy::NoProxy);
}

WebClient::~WebClient()
{
    // The manager deletes the replies with it and a deleted reply never finishes: every
    // request still waiting ends here, as cancelled, while its reply still exists. A
    // request started meanwhile (a caller retrying) is cancelled before it goes out.
    m_closing = true;
    while (!m_waiting.isEmpty()) {
        Waiting *waiting = m_waiting.first();
        waiting->unlist();
        waiting->cancelled = true;
        waiting->handle.resume();
    }
}

QCoro::Task<WebReply> WebClient::get(QUrl url, WebHeaders headers)
{
    return send(false, std::move(url), {}, std::move(headers));
}

QCoro::Task<WebReply> WebClient::post(QUrl url, QByteArray body, WebHeaders headers)
{
    return send(true, std::move(url), std::move(body), std::move(headers));
}

QCoro::Task<WebReply> WebClient::send(bool isPost, QUrl url, QByteArray body, WebHeaders headers)
{
    if (m_closing)
        co_return cancelledReply();
    QNetworkRequest request(url);
    for (const auto &[key, value] : headers)
        request.setRawHeader(key, value);
    // A POST always says what it sends: a caller that names no type sends plain bytes,
    // never a form Qt would guess at (with a warning).
    if (isPost && !request.header(QNetworkRequest::ContentTypeHeader).isValid())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         carriesSecret(headers) ? QNetworkRequest::SameOriginRedirectPolicy
                                                : QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = isPost ? m_manager->post(request, body) : m_manager->get(request);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });

    auto state = std::make_shared<ReadState>();
    const qint64 cap = m_maxBodyBytes;
    // Bounded reader: the body is taken as it arrives and the transfer stops at the cap,
    // also when the announced length alone is over it.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, state, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap && !state->tooLarge) {
            state->tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, state, cap] {
        if (state->tooLarge)
            return;
        state->body += reply->readAll();
        if (state->body.size() > cap) {
            state->tooLarge = true;
            reply->abort();
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    timer.start(m_timeoutMs);

    const bool cancelled = co_await Waiting(this, reply);
    timer.stop();
    if (cancelled)
        co_return cancelledReply(); // the client is gone: nothing of it is touched any more

    WebReply result;
    if (state->tooLarge || state->timedOut) {
        result.error = state->tooLarge ? WebReply::ErrorKind::tooLarge : WebReply::ErrorKind::timeout;
        result.errorText = WebReply::describe(result.error);
        co_return result;
    }
    state->body += reply->readAll();
    if (state->body.size() > cap) {
        result.error = WebReply::ErrorKind::tooLarge;
        result.errorText = WebReply::describe(result.error);
        co_return result;
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An answer cut off in transit is a failed request, whatever status line came first.
    const WebReply::ErrorKind transport = errorKind(reply->error());
    if (transport != WebReply::ErrorKind::none && transport != WebReply::ErrorKind::other)
        result.status = 0;
    if (result.status <= 0) {
        result.status = 0;
        result.error = transport;
        if (result.error == WebReply::ErrorKind::none)
            result.error = WebReply::ErrorKind::other;
        result.errorText = WebReply::describe(result.error);
        co_return result;
    }
    for (const auto &pair : reply->rawHeaderPairs())
        result.headers.append(pair);
    result.body = std::move(state->body);
    co_return result;
}

QString WebClient::encodedQuery(const QList<QPair<QString, QString>> &items)
{
    QUrlQuery query;
    for (const auto &[key, value] : items) {
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return query.query(QUrl::FullyEncoded);
}

QUrl WebClient::withQuery(QUrl url, const QList<QPair<QString, QString>> &items)
{
    url.setQuery(encodedQuery(items), QUrl::StrictMode);
    return url;
}
