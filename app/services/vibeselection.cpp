/*
 * Filters a library down to the songs worth a vibe look-up and sorts them. Both songs() overloads
 * take the year and seconds from `now` once, put each candidate through keeps(), and hand what is
 * left to order(), so they differ only in how they walk the library and find out whether a song
 * has a vibe. The choice itself is saved and read as JSON through the raw-name tables.
 */
#include "vibeselection.h"

#include "libraryentries.h"
#include "vibejson.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

using Newness = VibeSelection::Newness;
using MinRating = VibeSelection::MinRating;

constexpr std::array<Newness, 4> newnessCases{Newness::any, Newness::releasedLastTwoYears, Newness::addedLast90Days,
                                              Newness::addedLastYear};
constexpr std::array<MinRating, 4> ratingCases{MinRating::any, MinRating::threeStars, MinRating::fourStars,
                                               MinRating::fiveStars};
// toRaw() indexes these names by enumerator value, so they must stay in declaration order:
// Newness::addedLast90Days is 2 and reads entry 2. A new enumerator needs an entry here and in the
// case array, or at() throws and reading never finds it.
constexpr std::array<const char *, 4> newnessRaw{"any", "releasedLastTwoYears", "addedLast90Days", "addedLastYear"};
constexpr std::array<const char *, 4> ratingRaw{"any", "threeStars", "fourStars", "fiveStars"};

constexpr qint64 secondsPerDay = 86400;

// The smallest qint64 fails both date-added windows and sorts behind every real date.
qint64 addedSecs(const Track &track)
{
    // No date added counts as the distant past.
    return track.dateAdded ? track.dateAdded->toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

bool passesRating(Stars stars, MinRating minimum)
{
    switch (minimum) {
    case MinRating::any: return true;
    case MinRating::threeStars: return stars >= Stars::three;
    case MinRating::fourStars: return stars >= Stars::four;
    case MinRating::fiveStars: return stars == Stars::five;
    }
    return true;
}

// Searches by way of toRaw(), so reading and writing share one table and cannot drift apart.
template<class Enum, std::size_t N>
std::optional<Enum> fromTable(const std::array<Enum, N> &cases, const QString &raw)
{
    for (const Enum item : cases) {
        if (toRaw(item) == raw)
            return item;
    }
    return std::nullopt;
}

} // namespace

QString toRaw(Newness newness) { return QString::fromLatin1(newnessRaw.at(std::size_t(newness))); }
QString toRaw(MinRating rating) { return QString::fromLatin1(ratingRaw.at(std::size_t(rating))); }
std::optional<Newness> newnessFromRaw(const QString &raw) { return fromTable(newnessCases, raw); }
std::optional<MinRating> minRatingFromRaw(const QString &raw) { return fromTable(ratingCases, raw); }

namespace {

// Whether the song passes the choice; `year` and `nowSecs` of the moment of the pass.
bool keeps(const VibeSelection &selection, const Track &track, bool hasVibe, const VibeLookupStore &store, int year,
           qint64 nowSecs)
{
    bool keep = true;
    switch (selection.newness) {
    case Newness::any: break;
    // With a current year of 2025, 2024 and later pass; a song without a year counts as 0 and
    // drops out.
    case Newness::releasedLastTwoYears: keep = track.year.value_or(0) >= year - 1; break;
    // The window is 90 * 86400 = 7776000 seconds back from `now`, not calendar days; a song added
    // exactly then still passes.
    case Newness::addedLast90Days: keep = addedSecs(track) >= nowSecs - 90 * secondsPerDay; break;
    case Newness::addedLastYear: keep = addedSecs(track) >= nowSecs - 365 * secondsPerDay; break;
    }
    return keep && passesRating(track.stars(), selection.rating) && (!selection.withoutVibe || !hasVibe)
        && (!selection.skipLookedUp || !store.hasLookups(track.id));
}

void order(QList<Track> &kept, Newness newness)
{
    const bool byYear = newness == Newness::any || newness == Newness::releasedLastTwoYears;
    // std::sort is not stable, so the closing comparison by ID is what keeps songs equal in all
    // else in the same order from pass to pass.
    std::sort(kept.begin(), kept.end(), [byYear](const Track &a, const Track &b) {
        if (byYear && a.year.value_or(0) != b.year.value_or(0))
            return a.year.value_or(0) > b.year.value_or(0);
        if (addedSecs(a) != addedSecs(b))
            return addedSecs(a) > addedSecs(b);
        if (a.rating != b.rating)
            return a.rating > b.rating;
        return a.id < b.id;
    });
}

} // namespace

QList<Track> VibeSelection::songs(const QList<std::pair<Track, QSet<NameKey>>> &library, const VibeLookupStore &store,
                                  const QDateTime &now) const
{
    // The year is the user's local one: at 23:30 UTC on 31 December, a user at UTC+1 is already in
    // the new year, which moves the release cut-off.
    const int year = now.toLocalTime().date().year();
    const qint64 nowSecs = now.toSecsSinceEpoch();
    QList<Track> kept;
    for (const auto &[track, vibes] : library) {
        if (keeps(*this, track, !vibes.isEmpty(), store, year, nowSecs))
            kept.append(track);
    }
    order(kept, newness);
    return kept;
}

QList<Track> VibeSelection::songs(const LibraryEntries &library, const QSet<NameKey> &vibeKeys,
                                  const VibeLookupStore &store, const QDateTime &now) const
{
    const int year = now.toLocalTime().date().year();
    const qint64 nowSecs = now.toSecsSinceEpoch();
    QList<Track> kept;
    for (const IndexedTrack &song : library) {
        // Only this overload drops unplayable songs; the other takes its list as given.
        if (!song.track().isPlayable)
            continue;
        const QList<IndexedTrack::TaggedName> &names = song.taggedNames();
        // The tags are scanned only when withoutVibe is set. Otherwise hasVibe is false even for a
        // song with vibes, which does no harm because keeps() then ignores it.
        const bool hasVibe = withoutVibe && std::any_of(names.cbegin(), names.cend(), [&](const auto &tagged) {
            return tagged.mark == TagMark::has && vibeKeys.contains(tagged.key);
        });
        if (keeps(*this, song.track(), hasVibe, store, year, nowSecs))
            kept.append(song.track());
    }
    order(kept, newness);
    return kept;
}

QJsonObject VibeSelection::toJson() const
{
    return {{QStringLiteral("newness"), toRaw(newness)},
            {QStringLiteral("rating"), toRaw(rating)},
            {QStringLiteral("withoutVibe"), withoutVibe},
            {QStringLiteral("skipLookedUp"), skipLookedUp}};
}

std::optional<VibeSelection> VibeSelection::fromJson(const QJsonObject &object)
{
    using namespace VibeJson;
    try {
        // The values fill the members by position, so they must follow the declaration order;
        // swapping the two booleans would still compile.
        return VibeSelection{raw<Newness>(object.value(QStringLiteral("newness")), newnessFromRaw),
                             raw<MinRating>(object.value(QStringLiteral("rating")), minRatingFromRaw),
                             boolean(object.value(QStringLiteral("withoutVibe"))),
                             boolean(object.value(QStringLiteral("skipLookedUp")))};
    } catch (const Bad &) {
        return std::nullopt;
    }
}
