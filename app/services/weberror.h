#pragma once

#include "error.h"
#include "webreply.h"

// A request that brought no answer a client could use: the transport failed, or the body
// could not be read as the service's format. The text never holds the request address.
class WebError : public Error
{
public:
    enum class Kind { transport, unreadable, throttled };

    explicit WebError(const WebReply &reply) : m_kind(Kind::transport), m_reply(reply.error), m_text(reply.errorText) {}
    // An answer whose body is not what the service sends (not JSON, for instance).
    static WebError unreadable();
    // The service kept refusing requests for now (403 or 429) past the waits allowed.
    static WebError throttled();
    // The request was dropped before its answer could be used (its client went meanwhile).
    static WebError cancelled();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] WebReply::ErrorKind replyError() const { return m_reply; }
    [[nodiscard]] QString description() const override { return m_text; }

private:
    WebError(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}

    Kind m_kind;
    WebReply::ErrorKind m_reply = WebReply::ErrorKind::none;
    QString m_text;
};
