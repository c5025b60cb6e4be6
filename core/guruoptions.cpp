/*
 * Converts the options for matching songs to JSON and back, starting from the defaults when
 * reading so that unusable keys leave them in place.
 */
#include "guruoptions.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

QJsonValue GuruOptions::toJson() const
{
    return QJsonObject{{u"genre"_s, genre},       {u"vibe"_s, vibe},         {u"origin"_s, origin},
                       {u"era"_s, era},           {u"eraYears"_s, eraYears}, {u"minStars"_s, minStars},
                       {u"includeSameArtist"_s, includeSameArtist}};
}

std::optional<GuruOptions> GuruOptions::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    GuruOptions options;
    // A missing key yields an undefined value, which is not a bool, so `into` keeps its default.
    const auto flag = [&object](const QString &key, bool &into) {
        if (const QJsonValue v = object.value(key); v.isBool())
            into = v.toBool();
    };
    // toInt() gives 0 for a number that is not whole or does not fit an int, so 2.5 is compared
    // with 0 and ignored, while 5.0 is taken as 5.
    const auto number = [&object](const QString &key, int &into) {
        const QJsonValue v = object.value(key);
        if (v.isDouble() && v.toDouble() == double(v.toInt()))
            into = v.toInt();
    };
    flag(u"genre"_s, options.genre);
    flag(u"vibe"_s, options.vibe);
    flag(u"origin"_s, options.origin);
    flag(u"era"_s, options.era);
    number(u"eraYears"_s, options.eraYears);
    number(u"minStars"_s, options.minStars);
    flag(u"includeSameArtist"_s, options.includeSameArtist);
    return options;
}
