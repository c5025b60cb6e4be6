#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Request or answer headers, in order, as raw bytes.
using WebHeaders = QList<QPair<QByteArray, QByteArray>>;

// What one web request brought back. A reply that reached the service carries its HTTP
// status (also 4xx and 5xx) with no error kind; the error kinds are for requests that
// brought no usable answer. The error text is our own wording and never holds the
// request address or anything in it (keys travel in some services' addresses).
struct WebReply
{
    enum class ErrorKind {
        none,
        timeout, // no complete answer in the allowed time
        connection, // refused, closed, host not found, no network
        secureConnection, // TLS failed
        tooLarge, // the body passed the size cap
        cancelled,
        redirectRefused, // a request carrying a secret was sent on to another origin
        other,
    };

    int status = 0;
    WebHeaders headers;
    QByteArray body;
    ErrorKind error = ErrorKind::none;
    QString errorText;

    // An answer came with a 2xx status.
    [[nodiscard]] bool isSuccess() const { return error == ErrorKind::none && status >= 200 && status < 300; }
    // An answer came at all (whatever its status).
    [[nodiscard]] bool hasAnswer() const { return error == ErrorKind::none && status > 0; }
    // The first header of that name (case-insensitive); empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;

    // The error text for a kind, in the app's own words.
    [[nodiscard]] static QString describe(ErrorKind kind);
};
