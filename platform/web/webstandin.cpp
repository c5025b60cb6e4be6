#include "webstandin.h"

#include "clock.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    default:
        return "OTHER";
    }
}

void send(QHttpServerResponder &responder, const WebAnswer &answer)
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
    responder.writeHeader("Content-Type", answer.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    for (const auto &[key, value] : answer.headers)
        responder.writeHeader(key, value);
    responder.writeBody(answer.body);
}
} // namespace

WebStandIn::WebStandIn(Clock *clock, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_clock(clock)
{
}

void WebStandIn::addModule(WebModule *module)
{
    Q_ASSERT(!this->module(module->prefix()));
    module->setParent(this);
    m_modules.append(module);
}

WebModule *WebStandIn::module(const QString &prefix) const
{
    for (WebModule *m : m_modules) {
        if (m->prefix() == prefix)
            return m;
    }
    return nullptr;
}

quint16 WebStandIn::listen(quint16 port)
{
    m_port = QAbstractHttpServer::listen(QHostAddress::LocalHost, port);
    return m_port;
}

QUrl WebStandIn::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(QStringLiteral("/"));
    return url;
}

bool WebStandIn::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    const qsizetype slash = path.indexOf(u'/', 1);
    WebModule *target = module(path.mid(1, slash < 0 ? -1 : slash - 1));
    if (!target)
        return false;

    WebRequest seen;
    seen.atMs = m_clock ? m_clock->monotonicMs() : QDateTime::currentMSecsSinceEpoch();
    seen.method = methodName(request.method());
    seen.path = slash < 0 ? QString() : path.mid(slash + 1);
    seen.rawQuery = request.url().query(QUrl::FullyEncoded).toLatin1();
    seen.headers = request.headers();
    seen.body = request.body();
    const WebAnswer answer = target->take(seen);

    if (answer.dropConnection) {
        // The answer breaks off mid-body. (A connection closed before any byte is resent
        // by the client's network layer on its own, which no service failure looks like.)
        QHttpServerResponder cut = makeResponder(request, socket);
        cut.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
        cut.writeHeader("Content-Type", answer.contentType);
        cut.writeHeader("Content-Length", "4096");
        cut.writeBody("{\"id\":");
        socket->disconnectFromHost();
        return true;
    }
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    if (answer.delayMs <= 0) {
        send(*responder, answer);
        return true;
    }
    // A slow service: the answer goes out later, unless the client has hung up by then.
    QTimer::singleShot(answer.delayMs, this, [responder, answer, guard = QPointer<QTcpSocket>(socket)] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            send(*responder, answer);
    });
    return true;
}

void WebStandIn::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
