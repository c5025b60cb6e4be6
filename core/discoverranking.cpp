/*
 * Decides which candidates a discovery offers and in what order. detail::rank drops the pinned
 * candidates and those with a leftOutReason from the pool, sorts the rest by score, and fills the
 * free places first under the artist cap and the library/new split, then with looser limits. The
 * picks join the pinned ones, are shuffled and spread by artist; the remainder becomes the
 * reserve. Artists are compared by artistKey, so different credits of one main artist count
 * together.
 */
#include "discoverranking.h"

#include "catalogmatcher.h"
#include "discoverkeys.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace Discover {

namespace {

using Familiarity = DiscoverOptions::Familiarity;
using Popularity = DiscoverOptions::Popularity;

// Versions that stand apart from the song: a seed that is one itself lets them through.
constexpr VersionMarkers leftOutVersions = VersionMarkers::of(
    {VersionMarker::live, VersionMarker::mix, VersionMarker::karaoke, VersionMarker::instrumental, VersionMarker::demo});

bool isCover(const CatalogCandidate &song)
{
    static const QStringList coverWords{u" karaoke "_s,      u" tribute "_s,        u" cover "_s,
                                        u" covers "_s,       u" made famous "_s,    u" in the style of "_s,
                                        u" originally performed "_s};
    // The outer spaces let a phrase match at the very start or end, while those around each phrase
    // keep " cover " from matching inside "discover".
    const QString text = u' ' + CatalogMatcher::normalize(song.artist + u' ' + song.album + u' ' + song.title) + u' ';
    return std::any_of(coverWords.cbegin(), coverWords.cend(),
                       [&text](const QString &word) { return text.contains(word); });
}

} // namespace

// The order of the checks decides which reason is reported: an owned song by a disliked artist
// gives "disliked artist", even when fresh would also refuse it as "owned".
std::optional<QString> leftOutReason(const DiscoverCandidate &c, const DiscoverOptions &options,
                                     const DiscoverContext &context)
{
    const CatalogCandidate &s = c.song;
    const QString artist = artistKey(s.artist);
    if (context.excludedIDs.contains(c.id()))
        return u"excluded"_s;
    const QString key = CatalogMatcher::key(s.artist, s.title);
    if (context.seedSongKeys.contains(key))
        return u"seed"_s;
    // One match is enough. The ISRC and the song key catch an owned song whose catalogue ID
    // differs.
    const bool owned = c.libraryID || context.ownedCatalogIDs.contains(s.id)
                       || (s.isrc && context.ownedISRCs.contains(*s.isrc)) || context.ownedSongKeys.contains(key);
    if (context.dislikedArtists.contains(artist))
        return u"disliked artist"_s;
    // The seed's artists count as known, so fresh also refuses their unowned songs.
    const bool known = context.knownArtists.contains(artist) || context.seedArtists.contains(artist);
    if (owned) {
        if (options.familiarity == Familiarity::fresh)
            return u"owned"_s;
        // The sets must be equal: a library song that another source found too passes.
        if (options.familiarity == Familiarity::mix && c.sources == QSet<DiscoverSource>{DiscoverSource::library})
            return u"your other songs"_s;
        if (c.libraryStars == 1 || c.libraryStars == 2)
            return u"rated 1–2★"_s;
        if (options.minStars && *options.minStars > 0 && *options.minStars > c.libraryStars)
            return u"below "_s + QString::number(*options.minStars) + u"★"_s;
    } else {
        // Mix has no familiarity rule for songs outside the library.
        if (options.familiarity == Familiarity::library)
            return u"not in library"_s;
        if (options.familiarity == Familiarity::familiar && !known)
            return u"new artist"_s;
        if (options.familiarity == Familiarity::fresh && known)
            return u"known artist"_s;
    }
    for (VersionMarker marker : CatalogMatcher::versionMarkers(s.title, s.album).toList())
        if (leftOutVersions.contains(marker) && !context.seedMarkers.contains(marker))
            return u"version"_s;
    if (isCover(s))
        return u"cover"_s;
    // A song passes when either year is unknown. With a seed from 1994 and eraYears 5, 1989 fits
    // and 1988 does not.
    if (options.eraYears && context.seedYear && s.releaseYear
        && std::abs(*s.releaseYear - *context.seedYear) > *options.eraYears)
        return u"era"_s;
    if (c.popularity) {
        const double p = *c.popularity;
        if (options.popularity == Popularity::hits && p < 0.45)
            return u"not a hit"_s;
        if (options.popularity == Popularity::deep && p > 0.85)
            return u"too big a hit"_s;
        if (p < 0.08)
            return u"too obscure"_s;
    }
    return std::nullopt;
}

double score(const DiscoverCandidate &candidate, const DiscoverOptions &options, const DiscoverContext &context)
{
    // The library earns no bonus: library plus one web source counts as 1 and adds nothing.
    const auto webSources = candidate.sources.size() - (candidate.sources.contains(DiscoverSource::library) ? 1 : 0);
    const double sourcesBonus = webSources > 1 ? 0.2 * double(webSources - 1) : 0.0;
    // At most 0.2, on the target itself. Under balanced, popularity 0.25 gives 0.2 * (1 - 0.4) =
    // 0.12; an unknown one scores like a distance of 0.5.
    const double fit = candidate.popularity
                           ? 0.2 * (1.0 - std::abs(*candidate.popularity - DiscoverOptions::target(options.popularity)))
                           : 0.1;
    double result = sourcesBonus + 0.6 * candidate.similarity + fit;
    if (context.pushedDownArtists.contains(artistKey(candidate.song.artist)))
        result -= 0.5;
    return result;
}

int perArtistCap(int length)
{
    // Integer division: lengths 24 to 35 give 2, and 36 gives 3.
    return length >= 24 ? length / 12 : 2;
}

// Takes the first remaining candidate whose artist differs from the last one placed, or the front
// one when there is none. An artist with many songs can therefore bunch up at the end: a, a, a, b
// becomes a, b, a, a.
QList<DiscoverCandidate> spreadArtists(QList<DiscoverCandidate> candidates)
{
    QList<DiscoverCandidate> result;
    result.reserve(candidates.size());
    QStringList keys;
    keys.reserve(candidates.size());
    for (const DiscoverCandidate &c : candidates)
        keys.append(artistKey(c.song.artist));
    std::optional<QString> last;
    while (!candidates.isEmpty()) {
        qsizetype next = 0;
        if (last) {
            const auto other = std::find_if(keys.cbegin(), keys.cend(), [&last](const QString &k) { return k != *last; });
            if (other != keys.cend())
                next = other - keys.cbegin();
        }
        // Both lists must lose the same index, or keys would no longer describe candidates.
        last = keys.takeAt(next);
        result.append(candidates.takeAt(next));
    }
    return result;
}

namespace detail {

Ranking rank(const QList<DiscoverCandidate> &pool, const DiscoverOptions &options, const DiscoverContext &context,
             const QList<DiscoverCandidate> &pinned, double jitter, const Jitter &draw, const Shuffle &shuffle)
{
    // Pinned picks skip leftOutReason and stay in the list regardless; they leave the pool so that
    // none appears twice.
    QSet<QString> pinnedIDs;
    for (const DiscoverCandidate &p : pinned)
        pinnedIDs.insert(p.id());

    // Points into pool, so sorting and sifting move no whole candidates; copies are made only for
    // the results.
    struct Scored
    {
        double score;
        const DiscoverCandidate *candidate;
        QString artist;
    };
    QList<Scored> sorted;
    for (const DiscoverCandidate &c : pool) {
        if (pinnedIDs.contains(c.id()) || leftOutReason(c, options, context))
            continue;
        double s = score(c, options, context);
        // Drawn once per candidate before sorting, as the comparison needs scores that stay fixed.
        if (jitter > 0)
            s += draw(jitter);
        sorted.append({s, &c, artistKey(c.song.artist)});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });

    const int length = options.length;
    const int cap = perArtistCap(length);
    // Rounded up so that two halves can fill an odd length: 25 gives 13 for each side. Otherwise
    // the limit is the full length and never stops a pick.
    const int half = options.familiarity == DiscoverOptions::Familiarity::familiar ? (length + 1) / 2 : length;
    QHash<QString, int> perArtist;
    int libraryCount = 0;
    int newCount = 0;
    // Pinned picks use up places of their artist and their side.
    for (const DiscoverCandidate &p : pinned) {
        ++perArtist[artistKey(p.song.artist)];
        ++(p.inLibrary() ? libraryCount : newCount);
    }
    const auto pinnedCount = pinned.size();

    QList<DiscoverCandidate> taken;
    QList<Scored> overflow;
    for (const Scored &s : sorted) {
        int &kind = s.candidate->inLibrary() ? libraryCount : newCount;
        if (taken.size() + pinnedCount < length && perArtist.value(s.artist) < cap && kind < half) {
            taken.append(*s.candidate);
            ++perArtist[s.artist];
            ++kind;
        } else {
            overflow.append(s);
        }
    }
    int limit = cap;
    // The library/new split no longer applies, and the artist limit grows by cap each round: with
    // cap 2 it is 4, then 6. A round may take nothing, but the rising limit ends the loop. What
    // remains keeps its score order for the reserve.
    while (taken.size() + pinnedCount < length && !overflow.isEmpty()) {
        limit += cap;
        QList<Scored> rest;
        for (const Scored &s : overflow) {
            if (taken.size() + pinnedCount < length && perArtist.value(s.artist) < limit) {
                taken.append(*s.candidate);
                ++perArtist[s.artist];
            } else {
                rest.append(s);
            }
        }
        overflow = std::move(rest);
    }

    Ranking ranking;
    QList<DiscoverCandidate> list = pinned;
    list.append(taken);
    // Shuffling has to come first, as it would undo the spreading. Pinned picks are mixed in too.
    shuffle(list);
    ranking.list = spreadArtists(std::move(list));
    for (const Scored &s : overflow)
        ranking.reserve.append(*s.candidate);
    return ranking;
}

} // namespace detail

} // namespace Discover
