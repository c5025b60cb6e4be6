/*
 * Turns JSON values into C++ values or throws Bad, without converting between types: a number
 * written as a string is refused. The optional readers answer nothing for undefined and null and
 * pass the rest to the strict ones, so a wrong type still throws.
 */
#include "vibejson.h"

#include "isodate.h"

#include <cmath>

namespace VibeJson {

// Hands back the reference it was given, which must not outlive the argument.
const QJsonValue &require(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        throw Bad{};
    return value;
}

QJsonObject object(const QJsonValue &value)
{
    if (!value.isObject())
        throw Bad{};
    return value.toObject();
}

QJsonArray array(const QJsonValue &value)
{
    if (!value.isArray())
        throw Bad{};
    return value.toArray();
}

QString string(const QJsonValue &value)
{
    if (!value.isString())
        throw Bad{};
    return value.toString();
}

bool boolean(const QJsonValue &value)
{
    if (!value.isBool())
        throw Bad{};
    return value.toBool();
}

double number(const QJsonValue &value)
{
    if (!value.isDouble())
        throw Bad{};
    return value.toDouble();
}

qint64 integer(const QJsonValue &value)
{
    const double d = number(value);
    // 3.0 passes and 3.5 does not. The bound lies just under the largest qint64, so the cast below
    // cannot overflow; the few integers above it are refused too.
    if (d != std::trunc(d) || std::fabs(d) > 9.2e18)
        throw Bad{};
    return value.toInteger(qint64(d));
}

QDateTime date(const QJsonValue &value)
{
    const std::optional<QDateTime> read = IsoDate::fromJson(require(value));
    if (!read)
        throw Bad{};
    return *read;
}

std::optional<QString> optionalString(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return string(value);
}

std::optional<double> optionalNumber(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return number(value);
}

std::optional<QDateTime> optionalDate(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return date(value);
}

} // namespace VibeJson
