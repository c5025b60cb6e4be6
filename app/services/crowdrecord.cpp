/*
 * Converts one crowd record to and from its JSON object and defines the strict forms for that:
 * whole, non-negative counts and one UTC date form. fromJson() checks each known key before taking
 * its value and gives up at the first bad one, so a caller gets a complete record or nothing.
 * dateFromText() reads back what dateText() writes, to the whole second.
 */
#include "crowdrecord.h"

#include <QTimeZone>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
bool isWhole(const QJsonValue &value) { return value.isDouble() && double(value.toInteger()) == value.toDouble(); }
} // namespace

bool CrowdRecord::isCount(const QJsonValue &value) { return isWhole(value) && value.toInteger() >= 0; }

namespace {
} // namespace

QString CrowdRecord::dateText(const QDateTime &date)
{
    return date.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

std::optional<QDateTime> CrowdRecord::dateFromText(const QString &text)
{
    // Exactly "yyyy-MM-ddTHH:mm:ssZ": checked by hand, this runs once per record.
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':' || text[19] != u'Z')
        return std::nullopt;
    auto number = [&](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            // isDigit() also accepts digits of other scripts, whose distance from '0' is not their
            // value.
            if (!text[i].isDigit() || text[i].unicode() > 127)
                return -1;
            value = value * 10 + (text[i].unicode() - u'0');
        }
        return value;
    };
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    // The shape alone lets 2025-02-30 through; QDate and QTime know which days and times exist.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, Qt::UTC);
}

// A set field is written even when it is 0, false or empty, as that differs from unset. The
// store's appendRecord() writes the same keys by hand, so a new field belongs in both.
QJsonObject CrowdRecord::toJson() const
{
    QJsonObject object{{u"fetchedAt"_s, dateText(fetchedAt)}};
    if (appleGenre)
        object.insert(u"appleGenre"_s, *appleGenre);
    if (listeners)
        object.insert(u"listeners"_s, *listeners);
    if (playcount)
        object.insert(u"playcount"_s, *playcount);
    if (songTags) {
        QJsonObject tags;
        for (auto it = songTags->cbegin(); it != songTags->cend(); ++it)
            tags.insert(it.key(), it.value());
        object.insert(u"songTags"_s, tags);
    }
    if (lastfmChecked)
        object.insert(u"lastfmChecked"_s, *lastfmChecked);
    if (appleTries)
        object.insert(u"appleTries"_s, *appleTries);
    return object;
}

std::optional<CrowdRecord> CrowdRecord::fromJson(const QJsonObject &object)
{
    CrowdRecord record;
    const auto fetchedAt = dateFromText(object.value("fetchedAt"_L1).toString());
    if (!fetchedAt)
        return std::nullopt;
    record.fetchedAt = *fetchedAt;
    // Unknown keys are passed over and do not reach the record; a null under a known key fails its
    // type check.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        if (key == "appleGenre"_L1) {
            if (!value.isString())
                return std::nullopt;
            record.appleGenre = value.toString();
        } else if (key == "listeners"_L1 || key == "playcount"_L1 || key == "appleTries"_L1) {
            // appleTries is narrowed to int below, so a larger number is refused rather than cut.
            if (!isCount(value) || (key == "appleTries"_L1 && value.toInteger() > std::numeric_limits<int>::max()))
                return std::nullopt;
            if (key == "listeners"_L1)
                record.listeners = value.toInteger();
            else if (key == "playcount"_L1)
                record.playcount = value.toInteger();
            else
                record.appleTries = int(value.toInteger());
        } else if (key == "songTags"_L1) {
            if (!value.isObject())
                return std::nullopt;
            LastFm::TagMap tags;
            const QJsonObject tagObject = value.toObject();
            for (auto tag = tagObject.constBegin(); tag != tagObject.constEnd(); ++tag) {
                if (!isCount(tag.value()))
                    return std::nullopt;
                tags.insert(tag.key(), tag.value().toInteger());
            }
            record.songTags = std::move(tags);
        } else if (key == "lastfmChecked"_L1) {
            if (!value.isBool())
                return std::nullopt;
            record.lastfmChecked = value.toBool();
        }
    }
    return record;
}
