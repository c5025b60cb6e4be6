#include "stars.h"

#include <algorithm>
#include <cmath>

std::optional<Stars> starsFromRaw(qint64 raw)
{
    if (raw < toRaw(Stars::unrated) || raw > toRaw(Stars::five))
        return std::nullopt;
    return static_cast<Stars>(raw);
}

Stars starsFromRating(qint64 rating, bool computed)
{
    if (rating <= 0 || computed)
        return Stars::unrated;
    // std::round rounds halves away from zero; every positive rating is at least one star.
    const double whole = std::round(double(rating) / 20.0);
    return static_cast<Stars>(int(std::clamp(whole, 1.0, 5.0)));
}

QJsonValue starsToJson(Stars stars)
{
    return toRaw(stars);
}

std::optional<Stars> starsFromJson(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::trunc(number))
        return std::nullopt;
    return starsFromRaw(qint64(std::clamp(number, -1.0, 6.0)));
}

QString starsToKey(Stars stars)
{
    return QString::number(toRaw(stars));
}

std::optional<Stars> starsFromKey(const QString &key)
{
    // Only the plain decimal forms written by starsToKey are keys.
    if (key.size() != 1 || key.front() < u'0' || key.front() > u'9')
        return std::nullopt;
    return starsFromRaw(key.front().unicode() - u'0');
}
