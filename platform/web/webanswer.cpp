#include "webanswer.h"

WebAnswer WebAnswer::json(const QJsonDocument &document, int status)
{
    return {status, "application/json", document.toJson(QJsonDocument::Compact), {}, 0};
}

WebAnswer WebAnswer::bytes(QByteArray body, QByteArray contentType, int status)
{
    return {status, std::move(contentType), std::move(body), {}, 0};
}

WebAnswer WebAnswer::notJson(int status)
{
    return {status, "text/html", "<html><body>Service temporarily unavailable</body></html>", {}, 0};
}

WebAnswer WebAnswer::empty(int status)
{
    return {status, "text/plain", {}, {}, 0};
}
