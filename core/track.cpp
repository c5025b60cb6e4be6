/*
 * Builds, compares, hashes and converts track records to and from JSON. Track::make() applies the
 * year rule, while fromJson() fills a plain record through a Reader that remembers any failure and
 * is asked once at the end. toJson() and fromJson() share one table of key names, so what the
 * first writes the second looks up under the same spelling. Equality and qHash() cover the same
 * fields and treat texts and dates by the same notion of sameness, so a change to one needs the
 * matching change in the other.
 */
#include "track.h"

#include "isodate.h"
#include "textrules.h"

#include <QHashFunctions>
#include <QJsonValue>

#include <cmath>
#include <functional>
#include <limits>

// The initialisers below follow the order of the struct's declaration, as C++ requires of
// designated initialisers, not the order of the parameters. A field added to the struct but not
// listed here silently keeps its default.
Track Track::make(QString id, QString title, QString artist, QString albumArtist, QString album,
                  QString genre, std::optional<int> year, qint64 rating, bool ratingIsComputed,
                  QString comment, std::optional<QDateTime> dateAdded, qint64 discNumber,
                  qint64 trackNumber, double duration, bool isEnabled, bool isPlayable,
                  qint64 databaseID, bool favorited, bool disliked, bool isCompilation,
                  std::optional<QDateTime> lastHeard)
{
    // A year of 0 or -5 becomes absent, while 1 is kept. The test for a value comes first because
    // an empty optional must not be dereferenced.
    if (year && *year < 1)
        year.reset();
    return Track{.id = std::move(id),
                 .title = std::move(title),
                 .artist = std::move(artist),
                 .albumArtist = std::move(albumArtist),
                 .album = std::move(album),
                 .genre = std::move(genre),
                 .comment = std::move(comment),
                 .dateAdded = std::move(dateAdded),
                 .lastHeard = std::move(lastHeard),
                 .rating = rating,
                 .discNumber = discNumber,
                 .trackNumber = trackNumber,
                 .databaseID = databaseID,
                 .duration = duration,
                 .year = year,
                 .ratingIsComputed = ratingIsComputed,
                 .isEnabled = isEnabled,
                 .isPlayable = isPlayable,
                 .favorited = favorited,
                 .disliked = disliked,
                 .isCompilation = isCompilation};
}

// Compares the ID first, so two different songs normally part at the first test and the costlier
// text comparisons are skipped. A duration that is NaN makes a record unequal even to itself, as
// for any double.
bool Track::operator==(const Track &other) const
{
    using TextRules::canonicallyEqual;
    return canonicallyEqual(id, other.id) && canonicallyEqual(title, other.title)
        && canonicallyEqual(artist, other.artist)
        && canonicallyEqual(albumArtist, other.albumArtist)
        && canonicallyEqual(album, other.album) && canonicallyEqual(genre, other.genre)
        && year == other.year && rating == other.rating
        && ratingIsComputed == other.ratingIsComputed
        && canonicallyEqual(comment, other.comment) && dateAdded == other.dateAdded
        && discNumber == other.discNumber && trackNumber == other.trackNumber
        && duration == other.duration && isEnabled == other.isEnabled
        && isPlayable == other.isPlayable && databaseID == other.databaseID
        && favorited == other.favorited && disliked == other.disliked
        && isCompilation == other.isCompilation && lastHeard == other.lastHeard;
}

namespace {

// Equal dates are equal instants, whatever their zone.
qint64 hashDate(const std::optional<QDateTime> &date)
{
    // An absent date gets the smallest 64-bit value, which keeps it apart from the epoch, whose
    // value is 0. Should a real date share it, only the hashes collide; operator== still tells the
    // two apart.
    return date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

// The year goes in as a flag and a number, so an absent year (false, 0) and a stored year 0 (true,
// 0) are hashed from different input.
size_t qHash(const Track &track, size_t seed) noexcept
{
    using TextRules::composed;
    // Texts hash by their composed form and +0.0 and -0.0 alike, as they compare equal.
    return qHashMulti(seed, composed(track.id), composed(track.title), composed(track.artist),
                      composed(track.albumArtist), composed(track.album),
                      composed(track.genre), track.year.has_value(), track.year.value_or(0),
                      track.rating, track.ratingIsComputed, composed(track.comment),
                      hashDate(track.dateAdded), track.discNumber, track.trackNumber,
                      track.duration == 0.0 ? 0.0 : track.duration, track.isEnabled,
                      track.isPlayable, track.databaseID, track.favorited, track.disliked,
                      track.isCompilation, hashDate(track.lastHeard));
}

namespace {
namespace Keys {
// These names are the stored format. Renaming a required key makes objects written earlier fail to
// read, and renaming year, dateAdded or lastHeard is quieter still: the old value simply reads as
// absent.
constexpr auto id = u"id";
constexpr auto title = u"title";
constexpr auto artist = u"artist";
constexpr auto albumArtist = u"albumArtist";
constexpr auto album = u"album";
constexpr auto genre = u"genre";
constexpr auto year = u"year";
constexpr auto rating = u"rating";
constexpr auto ratingIsComputed = u"ratingIsComputed";
constexpr auto comment = u"comment";
constexpr auto dateAdded = u"dateAdded";
constexpr auto discNumber = u"discNumber";
constexpr auto trackNumber = u"trackNumber";
constexpr auto duration = u"duration";
constexpr auto isEnabled = u"isEnabled";
constexpr auto isPlayable = u"isPlayable";
constexpr auto databaseID = u"databaseID";
constexpr auto favorited = u"favorited";
constexpr auto disliked = u"disliked";
constexpr auto isCompilation = u"isCompilation";
constexpr auto lastHeard = u"lastHeard";
} // namespace Keys
} // namespace

QJsonObject Track::toJson() const
{
    QJsonObject o;
    o.insert(Keys::id, id);
    o.insert(Keys::title, title);
    o.insert(Keys::artist, artist);
    o.insert(Keys::albumArtist, albumArtist);
    o.insert(Keys::album, album);
    o.insert(Keys::genre, genre);
    // An absent year is left out rather than written as 0, which would read back as a present
    // year.
    if (year)
        o.insert(Keys::year, *year);
    o.insert(Keys::rating, rating);
    o.insert(Keys::ratingIsComputed, ratingIsComputed);
    o.insert(Keys::comment, comment);
    if (dateAdded)
        o.insert(Keys::dateAdded, IsoDate::toText(*dateAdded));
    o.insert(Keys::discNumber, discNumber);
    o.insert(Keys::trackNumber, trackNumber);
    o.insert(Keys::duration, duration);
    o.insert(Keys::isEnabled, isEnabled);
    o.insert(Keys::isPlayable, isPlayable);
    o.insert(Keys::databaseID, databaseID);
    o.insert(Keys::favorited, favorited);
    o.insert(Keys::disliked, disliked);
    o.insert(Keys::isCompilation, isCompilation);
    if (lastHeard)
        o.insert(Keys::lastHeard, IsoDate::toText(*lastHeard));
    return o;
}

namespace {

// Reads the keys of one JSON object; the first missing or mistyped key fails the whole
// read, which the caller checks once at the end.
class Reader
{
public:
    // Keeps a reference, not a copy, so the object must outlive the reader.
    explicit Reader(const QJsonObject &object) : m_object(object) { }

    [[nodiscard]] bool ok() const { return m_ok; }

    QString text(QStringView key)
    {
        return typed(key, QJsonValue::String, [](const QJsonValue &v) { return v.toString(); });
    }

    bool boolean(QStringView key)
    {
        return typed(key, QJsonValue::Bool, [](const QJsonValue &v) { return v.toBool(); });
    }

    double number(QStringView key)
    {
        return typed(key, QJsonValue::Double, [](const QJsonValue &v) { return v.toDouble(); });
    }

    qint64 integer(QStringView key)
    {
        const QJsonValue v = m_object.value(key);
        const double d = v.toDouble();
        // A JSON number is a double: only whole values inside the 64-bit range are integers.
        if (!v.isDouble() || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18) {
            m_ok = false;
            return 0;
        }
        // Read from the JSON value and not from the double, which cannot hold every whole number
        // above 2^53 exactly.
        return v.toInteger();
    }

    // Absent and null give nothing without failing, but a present value of the wrong kind fails
    // the read. So does a number outside int, such as 3000000000; the narrowed result returned
    // then is meaningless and is dropped with the record.
    std::optional<int> optionalInt(QStringView key)
    {
        if (!present(key))
            return std::nullopt;
        const qint64 v = integer(key);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            m_ok = false;
        return int(v);
    }

    // A present value that IsoDate cannot read fails the whole record instead of passing for an
    // absent date.
    std::optional<QDateTime> optionalDate(QStringView key)
    {
        if (!present(key))
            return std::nullopt;
        const auto date = IsoDate::fromJson(m_object.value(key));
        if (!date)
            m_ok = false;
        return date;
    }

private:
    // Converts even when the type is wrong, which yields a default such as an empty text or false.
    // Callers can therefore read on without testing each key, provided they test ok() before using
    // anything.
    template<typename Convert>
    auto typed(QStringView key, QJsonValue::Type type, Convert convert)
        -> std::invoke_result_t<Convert, const QJsonValue &>
    {
        const QJsonValue v = m_object.value(key);
        if (v.type() != type)
            m_ok = false;
        return std::invoke(convert, v);
    }

    // A key holding JSON null counts as absent, as a decoder of optionals reads it.
    bool present(QStringView key) const
    {
        // A key that is not in the object reads as undefined, which is distinct from null, so both
        // are tested.
        const QJsonValue v = m_object.value(key);
        return !v.isUndefined() && !v.isNull();
    }

    const QJsonObject &m_object;
    // Goes from true to false at the first failure and is not set back, so later good keys cannot
    // hide an earlier bad one.
    bool m_ok = true;
};

} // namespace

// Reads all the keys even after a failure, since each read returns some value. The defaults of the
// struct do not stand in for missing keys: an object without isEnabled is refused.
std::optional<Track> Track::fromJson(const QJsonObject &object)
{
    Reader r(object);
    Track t;
    t.id = r.text(Keys::id);
    t.title = r.text(Keys::title);
    t.artist = r.text(Keys::artist);
    t.albumArtist = r.text(Keys::albumArtist);
    t.album = r.text(Keys::album);
    t.genre = r.text(Keys::genre);
    t.year = r.optionalInt(Keys::year);
    t.rating = r.integer(Keys::rating);
    t.ratingIsComputed = r.boolean(Keys::ratingIsComputed);
    t.comment = r.text(Keys::comment);
    t.dateAdded = r.optionalDate(Keys::dateAdded);
    t.discNumber = r.integer(Keys::discNumber);
    t.trackNumber = r.integer(Keys::trackNumber);
    t.duration = r.number(Keys::duration);
    t.isEnabled = r.boolean(Keys::isEnabled);
    t.isPlayable = r.boolean(Keys::isPlayable);
    t.databaseID = r.integer(Keys::databaseID);
    t.favorited = r.boolean(Keys::favorited);
    t.disliked = r.boolean(Keys::disliked);
    t.isCompilation = r.boolean(Keys::isCompilation);
    t.lastHeard = r.optionalDate(Keys::lastHeard);
    // The one place where failures surface; before it, the record may hold placeholder values.
    if (!r.ok())
        return std::nullopt;
    return t;
}
