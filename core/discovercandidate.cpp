/*
 * Turns discovery sources into text and back, and scales a source's raw figures into similarity
 * and popularity. Parsing and sorting both go through toRaw(), so changing one of its strings
 * changes what is accepted and the order shown.
 */
#include "discovercandidate.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

QString toRaw(DiscoverSource source)
{
    switch (source) {
    case DiscoverSource::lastfm: return u"lastfm"_s;
    case DiscoverSource::appleSimilar: return u"appleSimilar"_s;
    case DiscoverSource::seedArtist: return u"seedArtist"_s;
    case DiscoverSource::moreLike: return u"moreLike"_s;
    case DiscoverSource::library: return u"library"_s;
    }
    return {};
}

const QList<DiscoverSource> &allDiscoverSources()
{
    static const QList<DiscoverSource> all{DiscoverSource::lastfm, DiscoverSource::appleSimilar,
                                           DiscoverSource::seedArtist, DiscoverSource::moreLike,
                                           DiscoverSource::library};
    return all;
}

// Exact, case-sensitive comparison; a source left out of allDiscoverSources() is never recognised,
// even if toRaw() names it.
std::optional<DiscoverSource> discoverSourceFromRaw(const QString &raw)
{
    for (DiscoverSource source : allDiscoverSources())
        if (toRaw(source) == raw)
            return source;
    return std::nullopt;
}

QList<DiscoverSource> sortedSources(const QSet<DiscoverSource> &sources)
{
    QList<DiscoverSource> list(sources.cbegin(), sources.cend());
    // A QSet iterates in no fixed order; the distinct raw texts leave no ties, so equal sets give
    // equal lists.
    std::sort(list.begin(), list.end(),
              [](DiscoverSource a, DiscoverSource b) { return toRaw(a) < toRaw(b); });
    return list;
}

DiscoverCandidate::DiscoverCandidate(CatalogCandidate song, DiscoverSource source, double similarity,
                                     std::optional<double> popularity, const QString &reason)
    : song(std::move(song)), sources{source}, similarity(similarity), popularity(popularity), reasons{reason}
{
}

bool DiscoverCandidate::isLibraryOnly() const
{
    return song.id.startsWith(Discover::libraryPrefix);
}

namespace Discover {

double lastFMSimilarity(double match, double best)
{
    // The guard also prevents division by zero. Match 50 with best 100 gives 0.65; the cap holds
    // the result to 0.85.
    if (best > 0)
        return 0.45 + 0.4 * std::min(match / best, 1.0);
    return 0.45;
}

std::optional<double> popularity(qint64 listeners, qint64 top)
{
    // log10(1) is 0, so top must be at least 2. With 1000 listeners and top 1000000, 3 / 6 gives
    // 0.5.
    if (listeners > 0 && top >= 2)
        return std::min(std::log10(double(listeners)) / std::log10(double(top)), 1.0);
    return std::nullopt;
}

} // namespace Discover
