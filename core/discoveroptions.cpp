/*
 * Turns discovery options into compact JSON and back. toRaw is the one place that spells the
 * stored enum strings; the reverse look-ups run through allFamiliarities or allPopularities and
 * compare against it, so an enumerator needs both a case and a list entry to survive a round trip.
 * Reading is all or nothing: fromJson gives a complete set of options or none, with no defaults
 * for the required keys.
 */
#include "discoveroptions.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// A JSON number that is a whole number in int range.
std::optional<int> wholeNumber(const QJsonValue &value)
{
    // A missing key arrives as undefined and fails here, as do null, strings and booleans.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 25.0 passes and 25.5 does not. The range is tested before the cast because converting a
    // double that int cannot hold is undefined behaviour.
    if (number != std::floor(number) || number < double(INT_MIN) || number > double(INT_MAX))
        return std::nullopt;
    return int(number);
}
} // namespace

QString toRaw(DiscoverOptions::Familiarity familiarity)
{
    switch (familiarity) {
    case DiscoverOptions::Familiarity::library: return u"library"_s;
    // The stored word differs from the enumerator here and for fresh. Saved options hold these
    // words, so changing one makes fromJson reject them.
    case DiscoverOptions::Familiarity::familiar: return u"known"_s;
    case DiscoverOptions::Familiarity::mix: return u"mix"_s;
    case DiscoverOptions::Familiarity::fresh: return u"new"_s;
    }
    return {};
}

QString toRaw(DiscoverOptions::Popularity popularity)
{
    switch (popularity) {
    case DiscoverOptions::Popularity::hits: return u"hits"_s;
    case DiscoverOptions::Popularity::balanced: return u"balanced"_s;
    case DiscoverOptions::Popularity::deep: return u"deep"_s;
    }
    return {};
}

const QList<DiscoverOptions::Familiarity> &allFamiliarities()
{
    static const QList<DiscoverOptions::Familiarity> all{
        DiscoverOptions::Familiarity::library, DiscoverOptions::Familiarity::familiar,
        DiscoverOptions::Familiarity::mix, DiscoverOptions::Familiarity::fresh};
    return all;
}

const QList<DiscoverOptions::Popularity> &allPopularities()
{
    static const QList<DiscoverOptions::Popularity> all{
        DiscoverOptions::Popularity::hits, DiscoverOptions::Popularity::balanced, DiscoverOptions::Popularity::deep};
    return all;
}

std::optional<DiscoverOptions::Familiarity> familiarityFromRaw(const QString &raw)
{
    // The match is exact, case included, so "Mix" finds nothing.
    for (auto f : allFamiliarities())
        if (toRaw(f) == raw)
            return f;
    return std::nullopt;
}

std::optional<DiscoverOptions::Popularity> popularityFromRaw(const QString &raw)
{
    for (auto p : allPopularities())
        if (toRaw(p) == raw)
            return p;
    return std::nullopt;
}

// score() takes the distance of a candidate's popularity from this value, so deep favours songs
// near 0.35, not the least popular ones.
double DiscoverOptions::target(Popularity popularity)
{
    switch (popularity) {
    case Popularity::hits: return 1.0;
    case Popularity::balanced: return 0.65;
    case Popularity::deep: return 0.35;
    }
    return 0.65;
}

QByteArray DiscoverOptions::toJson() const
{
    QJsonObject object{{u"familiarity"_s, toRaw(familiarity)},
                       {u"popularity"_s, toRaw(popularity)},
                       {u"length"_s, length}};
    if (eraYears)
        object.insert(u"eraYears"_s, *eraYears);
    if (minStars)
        object.insert(u"minStars"_s, *minStars);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<DiscoverOptions> DiscoverOptions::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Text that does not parse gives a null document, so it ends here together with a top-level
    // array.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue familiarity = object.value(u"familiarity"_s);
    const QJsonValue popularity = object.value(u"popularity"_s);
    if (!familiarity.isString() || !popularity.isString())
        return std::nullopt;
    DiscoverOptions options;
    const auto f = familiarityFromRaw(familiarity.toString());
    const auto p = popularityFromRaw(popularity.toString());
    const auto length = wholeNumber(object.value(u"length"_s));
    if (!f || !p || !length)
        return std::nullopt;
    options.familiarity = *f;
    options.popularity = *p;
    options.length = *length;
    // The optional keys: absent or null is none; anything else must be a whole number.
    const auto optionalNumber = [&object](const QString &key, std::optional<int> &into) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return true;
        // A failed conversion leaves the option empty, which has_value() reports as failure:
        // "eraYears": "5" rejects the whole document instead of passing as unset.
        into = wholeNumber(value);
        return into.has_value();
    };
    if (!optionalNumber(u"eraYears"_s, options.eraYears) || !optionalNumber(u"minStars"_s, options.minStars))
        return std::nullopt;
    return options;
}
