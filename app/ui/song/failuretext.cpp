#include "failuretext.h"

#include <QRegularExpression>

namespace FailureText {

QString clean(const QString &message)
{
    // Any scheme://… up to the next blank or closing quote or bracket.
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s"'<>()\[\]]+)"));
    // key=…, api_key=…, token=… and the like, also outside an address.
    static const QRegularExpression secret(
        QStringLiteral(R"(\b(?:api[_-]?key|key|token|access[_-]?token|secret|sig|signature|x-api-key)\s*[=:]\s*[^\s&"',;()\[\]]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks(QStringLiteral(R"(\s{2,})"));
    static const QRegularExpression emptyQuotes(QStringLiteral(R"((?:""|''|\(\s*\)|\[\s*\]))"));

    QString text = message;
    text.replace(address, QString());
    text.replace(secret, QString());
    text.replace(emptyQuotes, QString());
    text.replace(blanks, QStringLiteral(" "));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char(',')))
        text.chop(1);
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("Error") : text;
}

} // namespace FailureText
