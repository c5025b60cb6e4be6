#pragma once

#include "catalogcandidate.h"
#include "discoverkeyset.h"
#include "versionmarker.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Where discovery found a song. Ordered by raw value (appleSimilar, lastfm, library,
// moreLike, seedArtist), which is how a pick's sources are shown.
enum class DiscoverSource { lastfm, appleSimilar, seedArtist, moreLike, library };

inline size_t qHash(DiscoverSource source, size_t seed = 0) noexcept { return qHash(int(source), seed); }

[[nodiscard]] QString toRaw(DiscoverSource source);
[[nodiscard]] std::optional<DiscoverSource> discoverSourceFromRaw(const QString &raw);
// Every case in declaration order.
[[nodiscard]] const QList<DiscoverSource> &allDiscoverSources();
// The sources in raw-value order.
[[nodiscard]] QList<DiscoverSource> sortedSources(const QSet<DiscoverSource> &sources);

// One song found by discovery, with every finding merged into it.
struct DiscoverCandidate
{
    CatalogCandidate song; // song.id: a catalogue ID, or "lib:" + a persistent ID
    QSet<DiscoverSource> sources;
    double similarity = 0.0;           // closeness to the seed, higher is closer
    std::optional<double> popularity;  // 0 obscure ... 1 most popular within its source
    QStringList reasons;               // one per finding, no repeats
    std::optional<QString> libraryID;  // the user's copy of the song
    int libraryStars = 0;              // its stars, 0 unrated or no copy

    DiscoverCandidate() = default;
    // One finding: one source, one reason, no library copy.
    DiscoverCandidate(CatalogCandidate song, DiscoverSource source, double similarity,
                      std::optional<double> popularity, const QString &reason);

    [[nodiscard]] const QString &id() const { return song.id; }
    [[nodiscard]] bool inLibrary() const { return libraryID.has_value(); }
    // A library song without a known catalogue ID ("lib:" and its persistent ID).
    [[nodiscard]] bool isLibraryOnly() const;

    friend bool operator==(const DiscoverCandidate &, const DiscoverCandidate &) = default;
};

// What ranking knows of the user's library and of the seeds. Artist keys are
// Discover::artistKey(), comparison keys CatalogMatcher::key(). What holds one entry per
// library song is a set of hashes, not of the texts.
struct DiscoverContext
{
    DiscoverKeySet ownedCatalogIDs;
    DiscoverKeySet ownedISRCs;
    DiscoverKeySet ownedSongKeys;
    QSet<QString> knownArtists;
    QSet<QString> dislikedArtists;
    QSet<QString> pushedDownArtists;
    QSet<QString> excludedIDs;
    std::optional<int> seedYear;
    VersionMarkers seedMarkers;
    QSet<QString> seedArtists;
    QSet<QString> seedSongKeys;

    friend bool operator==(const DiscoverContext &, const DiscoverContext &) = default;
};

namespace Discover {

// The ID prefix of a library song whose catalogue ID is not known.
inline constexpr QStringView libraryPrefix = u"lib:";

// The similarity of a Last.fm find: 0.45 + 0.4 x min(match / best, 1); 0.45 when best
// is not above 0.
[[nodiscard]] double lastFMSimilarity(double match, double best);

// min(log10(listeners) / log10(top), 1) when listeners > 0 and top >= 2; else none.
[[nodiscard]] std::optional<double> popularity(qint64 listeners, qint64 top);

} // namespace Discover
