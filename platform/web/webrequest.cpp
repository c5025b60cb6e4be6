#include "webrequest.h"

#include <QUrl>

#include <optional>

namespace {
QString formDecoded(QByteArray part)
{
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

// The decoded value of the first item with the key, if any.
std::optional<QString> findItem(const QByteArray &rawQuery, const QString &key)
{
    for (const QByteArray &item : rawQuery.split('&')) {
        const qsizetype equals = item.indexOf('=');
        const QByteArray name = equals < 0 ? item : item.left(equals);
        if (formDecoded(name) == key)
            return equals < 0 ? QString() : formDecoded(item.mid(equals + 1));
    }
    return std::nullopt;
}
} // namespace

QString WebRequest::queryValue(const QString &key) const
{
    return findItem(rawQuery, key).value_or(QString());
}

bool WebRequest::hasQueryItem(const QString &key) const
{
    return findItem(rawQuery, key).has_value();
}

QByteArray WebRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}
