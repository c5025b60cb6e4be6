/*
 * Counts uses per feature and turns the counts into a usage level and into JSON and back. Each use
 * updates the feature's entry and trims its list of recent days, and the level is worked out on
 * demand from that list and the count of days. Days are compared as text keys made in the caller's
 * time zone, so recording and asking for a level need the same zone to agree on where a day ends.
 * Reading checks each entry by itself, and the caller chooses between keeping the good entries and
 * refusing the whole text.
 */
#include "featureusagelog.h"

#include "isodate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Indexed by the value of UsageLevel, so the order must follow the enum: both conversions below
// cast between position and level.
constexpr std::array<const char16_t *, 5> levelNames = {u"Never", u"Tried", u"Now and then", u"Often",
                                                        u"Not lately"};

qint64 plusOne(qint64 value)
{
    // A count read from JSON may already stand at the limit, and adding to it would be signed
    // overflow, which C++ leaves undefined.
    return value == std::numeric_limits<qint64>::max() ? value : value + 1;
}

// The key of the day 29 days before the moment's day: keys below it are outside the window.
QString cutoffKey(const QDateTime &moment, const QTimeZone &zone)
{
    const QDate day = moment.toTimeZone(zone).date();
    // The day itself is one of the 30, so 29 are subtracted: for 30 March the cutoff is 1 March,
    // and a use on 1 March still counts.
    const QDate cutoff = day.addDays(-(FeatureUsageLog::windowDays - 1));
    // Midnight may not exist on a day when the clocks change, so the day's first valid moment is
    // used. An invalid moment ends up as the key 0000-00-00, below which no real day sorts.
    return FeatureUsageLog::dayKey(cutoff.isValid() ? cutoff.startOfDay(zone) : moment, zone);
}

std::optional<QDateTime> dateFrom(const QJsonValue &value)
{
    // Whole seconds only: a fraction makes the file unreadable.
    if (!value.isString() || value.toString().contains(QLatin1Char('.')))
        return std::nullopt;
    return IsoDate::fromJson(value);
}

std::optional<qint64> integerFrom(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The smallest qint64 marks a value that is no whole number, such as 2.5. It takes no valid
    // count away, as negative ones are refused anyway. The integer is what gets returned, because
    // a double loses digits above 2^53.
    const qint64 integer = value.toInteger(std::numeric_limits<qint64>::min());
    // Counts: whole numbers, never below zero.
    if (integer == std::numeric_limits<qint64>::min() || double(integer) != number || integer < 0)
        return std::nullopt;
    return integer;
}

std::optional<FeatureUse> useFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QDateTime> first = dateFrom(object.value(u"first"));
    const std::optional<QDateTime> last = dateFrom(object.value(u"last"));
    const std::optional<qint64> total = integerFrom(object.value(u"total"));
    const std::optional<qint64> days = integerFrom(object.value(u"days"));
    const QJsonValue recent = object.value(u"recentDays");
    if (!first || !last || !total || !days || !recent.isArray())
        return std::nullopt;
    FeatureUse use{*first, *last, *total, *days, {}};
    for (const QJsonValue key : recent.toArray()) {
        if (!key.isString())
            return std::nullopt;
        use.recentDays.append(key.toString());
    }
    return use;
}

} // namespace

QString toRaw(UsageLevel level) { return QString::fromUtf16(levelNames[std::size_t(level)]); }

std::optional<UsageLevel> usageLevelFromRaw(QStringView raw)
{
    for (std::size_t i = 0; i < levelNames.size(); ++i) {
        if (raw == QStringView(levelNames[i]))
            return UsageLevel(i);
    }
    return std::nullopt;
}

QString FeatureUsageLog::dayKey(const QDateTime &date, const QTimeZone &zone)
{
    // The zone decides the day: 23:30 UTC on 5 March is already 6 March one hour east.
    const QDate day = date.toTimeZone(zone).date();
    const auto part = [](int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); };
    if (!day.isValid())
        return QStringLiteral("0000-00-00");
    // Zero padding makes text order equal date order, which the cutoff comparisons rely on:
    // 2024-09-30 sorts before 2024-10-01.
    return part(day.year(), 4) + QLatin1Char('-') + part(day.month(), 2) + QLatin1Char('-') + part(day.day(), 2);
}

void FeatureUsageLog::record(FeatureID feature, const QDateTime &at, const QTimeZone &zone)
{
    const QString key = toRaw(feature);
    // A new entry starts at zero because the lines below count this use; an existing entry keeps
    // its first date.
    FeatureUse use = uses.value(key, FeatureUse{at, at, 0, 0, {}});
    use.total = plusOne(use.total);
    use.last = at;
    const QString today = dayKey(at, zone);
    // Days go up once per calendar day: four uses on one new day add 4 to the total and 1 to the
    // days.
    if (!use.recentDays.contains(today)) {
        use.days = plusOne(use.days);
        use.recentDays.append(today);
    }
    const QString cutoff = cutoffKey(at, zone);
    // Only the list of keys shrinks here; the count of days keeps those that have left the window.
    use.recentDays.removeIf([&cutoff](const QString &day) { return day < cutoff; });
    uses.insert(key, use);
}

std::optional<FeatureUse> FeatureUsageLog::use(FeatureID feature) const
{
    const auto found = uses.constFind(toRaw(feature));
    if (found == uses.constEnd())
        return std::nullopt;
    return *found;
}

UsageLevel FeatureUsageLog::level(FeatureID feature, const QDateTime &now, const QTimeZone &zone) const
{
    const std::optional<FeatureUse> entry = use(feature);
    if (!entry)
        return UsageLevel::never;
    // The stored list was trimmed at the last use, which may be long ago, so it is measured again
    // against the present moment.
    const QString cutoff = cutoffKey(now, zone);
    const auto recent = std::count_if(entry->recentDays.cbegin(), entry->recentDays.cend(),
                                      [&cutoff](const QString &day) { return day >= cutoff; });
    if (recent >= oftenDays)
        return UsageLevel::often;
    // Tested before the empty window, so a feature used on two days a year ago stays tried, while
    // one used on three days back then is not lately.
    if (entry->days <= triedDays)
        return UsageLevel::tried;
    if (recent == 0)
        return UsageLevel::notLately;
    return UsageLevel::nowAndThen;
}

int FeatureUsageLog::triedCount() const
{
    int count = 0;
    // Relies on the FeatureID values running from 0 without gaps; each key found adds one.
    for (int i = 0; i < featureIDCount; ++i)
        count += uses.contains(toRaw(FeatureID(i)));
    return count;
}

QByteArray FeatureUsageLog::toJson() const
{
    QJsonObject byFeature;
    // Keys that match no FeatureID are written too, so they survive being read and saved again.
    for (auto entry = uses.cbegin(); entry != uses.cend(); ++entry) {
        const FeatureUse &use = entry.value();
        byFeature.insert(entry.key(), QJsonObject{
                                          {QStringLiteral("days"), use.days},
                                          {QStringLiteral("first"), IsoDate::toText(use.first)},
                                          {QStringLiteral("last"), IsoDate::toText(use.last)},
                                          {QStringLiteral("recentDays"), QJsonArray::fromStringList(use.recentDays)},
                                          {QStringLiteral("total"), use.total},
                                      });
    }
    // QJsonObject keeps its keys sorted, which the compact form writes as they stand.
    return QJsonDocument(QJsonObject{{QStringLiteral("uses"), byFeature}}).toJson(QJsonDocument::Compact);
}

std::optional<FeatureUsageLog> FeatureUsageLog::fromJson(const QByteArray &bytes)
{
    Decoded decoded = decode(bytes);
    // One bad entry refuses everything: with two good entries and one bad, decode keeps the two
    // and reports one skipped, while this returns nothing.
    if (!decoded.readable || decoded.skipped > 0)
        return std::nullopt;
    return std::move(decoded.log);
}

FeatureUsageLog::Decoded FeatureUsageLog::decode(const QByteArray &bytes)
{
    Decoded decoded;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return decoded;
    const QJsonValue byFeature = document.object().value(u"uses");
    if (!byFeature.isObject())
        return decoded;
    // Set before the entries are looked at: an empty "uses" object is readable and gives an empty
    // log, and bad entries only raise the skipped count.
    decoded.readable = true;
    const QJsonObject object = byFeature.toObject();
    for (auto entry = object.constBegin(); entry != object.constEnd(); ++entry) {
        if (const std::optional<FeatureUse> use = useFrom(entry.value()))
            decoded.log.uses.insert(entry.key(), *use);
        else
            ++decoded.skipped;
    }
    return decoded;
}
