#include "isodate.h"

#include <QTimeZone>

namespace IsoDate {

QString toText(const QDateTime &date)
{
    QDateTime utc = date.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

std::optional<QDateTime> fromText(const QString &text)
{
    // A date-time without a zone is not an internet date-time: refuse it rather than
    // guess the local zone.
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return date.toUTC();
}

std::optional<QDateTime> fromJson(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return fromText(value.toString());
}

} // namespace IsoDate
