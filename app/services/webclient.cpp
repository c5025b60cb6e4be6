#include "webclient.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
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

} // namespace

WebClient::WebClient(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    m_manager->setProxy(QNetworkProxy::NoProxy);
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
    QNetworkRequest request(url);
    for (const auto &[key, value] : headers)
        request.setRawHeader(key, value);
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

    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    timer.stop();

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
