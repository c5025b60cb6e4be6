/*
 * Finds library songs that go with a seed song and draws a varied selection from them. matches()
 * groups the seed's names with nameGroups(), filters the library by the options, and scores and
 * sorts what is left. pickWeighted() takes such a list and uses the scores as weights for a random
 * order that also spreads out artists. Neither keeps state between calls; the randomness comes
 * from the Draw passed in.
 */
#include "guru.h"

#include <algorithm>
#include <cmath>

namespace Guru {

namespace {
// matches() reads just these three groups, so a name that `sections` puts under any other text, or
// another spelling of these, has no influence on the filter or the score.
const QString genreSection = QStringLiteral("Genre");
const QString vibeSection = QStringLiteral("Vibe");
const QString originSection = QStringLiteral("Origin");

// The group's names the song carries, in key order.
QList<NameKey> shared(const IndexedTrack &song, const QSet<NameKey> &group)
{
    QList<NameKey> names;
    for (const NameKey &key : group)
        if (song.hasName(key))
            names.append(key);
    // A QSet has no dependable order; sorting keeps the reasons the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

NameGroups nameGroups(const IndexedTrack &seed, const QHash<NameKey, QString> &sections)
{
    NameGroups groups;
    const NameKey &genre = seed.genreKey();
    // An unmarked genre counts as carried, so only "~" keeps it out. A genre that is also marked
    // "+" but missing from `sections` lands in both the Genre and the Vibe group.
    if (!genre.isEmpty() && seed.tagged().value(genre, TagMark::has) != TagMark::isNot)
        groups[sections.value(genre, genreSection)].insert(genre);
    for (auto it = seed.tagged().cbegin(); it != seed.tagged().cend(); ++it)
        if (it.value() == TagMark::has)
            groups[sections.value(it.key(), vibeSection)].insert(it.key());
    return groups;
}

QList<GuruMatch> matches(const IndexedTrack &seed, const QList<IndexedTrack> &library,
                         const QHash<NameKey, QString> &sections, const GuruOptions &options,
                         const QSet<NameKey> &avoiding, const DisplayName &displayName, const StarsOf &stars)
{
    const NameGroups groups = nameGroups(seed, sections);
    const QSet<NameKey> genres = groups.value(genreSection);
    const QSet<NameKey> vibes = groups.value(vibeSection);
    const QSet<NameKey> origins = groups.value(originSection);
    const QString seedArtist = seed.track().artist.toLower();
    const std::optional<int> seedYear = seed.track().year;
    QList<NameKey> seedIsNot;
    for (auto it = seed.tagged().cbegin(); it != seed.tagged().cend(); ++it)
        if (it.value() == TagMark::isNot)
            seedIsNot.append(it.key());

    const auto carriesAny = [](const IndexedTrack &song, const auto &keys) {
        return std::any_of(keys.begin(), keys.end(), [&song](const NameKey &key) { return song.hasName(key); });
    };
    // An option whose group is empty is dropped for this seed; otherwise no song could pass it.
    // The same goes for the era when the seed has no year.
    const bool useGenre = options.genre && !genres.isEmpty();
    const bool useVibe = options.vibe && !vibes.isEmpty();
    const bool useOrigin = options.origin && !origins.isEmpty();
    const bool useEra = options.era && seedYear.has_value();

    QList<GuruMatch> result;
    for (const IndexedTrack &song : library) {
        const Track &track = song.track();
        if (track.id == seed.track().id || !track.isEnabled || !track.isPlayable)
            continue;
        // Two empty artists compare equal, so a seed without an artist shuts out other songs
        // without one.
        if (!options.includeSameArtist && track.artist.toLower() == seedArtist)
            continue;
        if (carriesAny(song, avoiding) || carriesAny(song, seedIsNot))
            continue;
        if ((useGenre && !carriesAny(song, genres)) || (useVibe && !carriesAny(song, vibes))
            || (useOrigin && !carriesAny(song, origins)))
            continue;
        int distance = 0;
        if (useEra) {
            // With the era in use, a song of unknown year cannot be placed and is left out.
            if (!track.year)
                continue;
            distance = std::abs(*track.year - *seedYear);
            if (distance > options.eraYears)
                continue;
        }
        const int songStars = toRaw(stars(song));
        if (options.minStars > 0 && songStars < options.minStars)
            continue;

        double score = 0.0;
        QStringList reasons;
        const auto addNames = [&](const QList<NameKey> &names) {
            for (const NameKey &key : names)
                reasons.append(displayName(key));
        };
        if (useGenre) {
            // Genre and origin score a fixed amount however many names are shared, while vibe
            // scores per name. Genre, two vibes and a stars value of 4 give 3 + 4 + 1.2 = 8.2.
            score += 3.0;
            addNames(shared(song, genres));
        }
        if (useVibe) {
            const QList<NameKey> names = shared(song, vibes);
            score += 2.0 * double(names.size());
            addNames(names);
        }
        if (useOrigin) {
            score += 2.0;
            addNames(shared(song, origins));
        }
        if (useEra) {
            // The extra year in the divisor keeps songs at the edge above zero: with eraYears 5,
            // distance 0 adds 1.5, distance 3 adds 0.75 and distance 5 still adds 0.25.
            score += 1.5 * (1.0 - double(distance) / double(std::max(options.eraYears + 1, 1)));
            reasons.append(QString::number(*track.year));
        }
        score += 0.3 * double(toRaw(stars(song)));
        result.append({song, score, reasons});
    }
    std::stable_sort(result.begin(), result.end(), [](const GuruMatch &a, const GuruMatch &b) {
        if (a.score != b.score)
            return a.score > b.score;
        // Equal scores are ordered by ID, so the result does not depend on the order of the
        // library.
        return a.song.id() < b.song.id();
    });
    return result;
}

} // namespace Guru

namespace Guru::detail {

QList<GuruMatch> pickWeighted(qsizetype count, const QList<GuruMatch> &matches,
                              const QSet<QString> &excluding, const Draw &draw)
{
    struct Keyed
    {
        double key;
        // Points into the caller's list, which has to stay unchanged until the picks are copied
        // out.
        const GuruMatch *match;
    };
    QList<Keyed> order;
    order.reserve(matches.size());
    for (const GuruMatch &match : matches) {
        if (excluding.contains(match.song.id()))
            continue;
        // A score that is not above the floor (NaN included) weighs as the floor.
        const double weight = match.score > 0.1 ? match.score : 0.1;
        // A higher weight pulls the key towards 1: a draw of 0.5 becomes about 0.92 at weight 8,
        // 0.71 at weight 2 and 0.001 at the floor of 0.1.
        order.append({std::pow(draw(), 1.0 / weight), &match});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Keyed &a, const Keyed &b) { return a.key > b.key; });
    // The draws come first: a caller's seeded generator advances once per eligible match
    // whatever the count.
    if (count <= 0)
        return {};
    // A song matched twice is a candidate once, with its higher key.
    QSet<QString> seen;
    // Relies on the sort above: the first occurrence met is the one with the highest key.
    order.removeIf([&seen](const Keyed &k) {
        const QString &id = k.match->song.id();
        if (seen.contains(id))
            return true;
        seen.insert(id);
        return false;
    });

    constexpr qsizetype artistWindow = 3;
    QList<GuruMatch> chosen;
    QStringList lastArtists; // lowercased, newest last, at most artistWindow
    while (chosen.size() < count && !order.isEmpty()) {
        auto next = std::find_if(order.cbegin(), order.cend(), [&lastArtists](const Keyed &k) {
            return !lastArtists.contains(k.match->song.track().artist.toLower());
        });
        // When the remaining songs are all by recent artists, the best key wins regardless. A song
        // passed over stays in the list and is tried again next round, so A, A, B comes out as A,
        // B, A.
        if (next == order.cend())
            next = order.cbegin();
        // Refers to the caller's list, not to `order`, so it stays valid after the erase, which
        // invalidates `next`.
        const GuruMatch &match = *next->match;
        order.erase(next);
        chosen.append(match);
        lastArtists.append(match.song.track().artist.toLower());
        if (lastArtists.size() > artistWindow)
            lastArtists.removeFirst();
    }
    return chosen;
}

} // namespace Guru::detail
