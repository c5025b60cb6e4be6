#pragma once

#include "discovercandidate.h"
#include "discoveroptions.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <utility>

// Ranking a discovery's pool: which candidates fit the options (and why the others do
// not), how well each scores, and the list and reserve made from them. Pure; the only
// outside input is the caller's random number generator.
namespace Discover {

// Why the candidate is left out ("excluded", "seed", "disliked artist", "owned", "your
// other songs", "rated 1–2★", "below N★", "not in library", "new artist", "known
// artist", "version", "cover", "era", "not a hit", "too big a hit", "too obscure"), or
// none when it fits. The first reason that applies is the answer.
[[nodiscard]] std::optional<QString> leftOutReason(const DiscoverCandidate &candidate,
                                                   const DiscoverOptions &options,
                                                   const DiscoverContext &context);

// 0.2 per web source beyond the first, 0.6 x similarity, the fit of the popularity to the
// options' target (0.1 when unknown), less 0.5 for a pushed-down artist.
[[nodiscard]] double score(const DiscoverCandidate &candidate, const DiscoverOptions &options,
                           const DiscoverContext &context);

// Most picks per artist in a list of the given length: 2, or length / 12 from 24 on.
[[nodiscard]] int perArtistCap(int length);

// Reorders so that neighbours are by different artists where the order allows.
[[nodiscard]] QList<DiscoverCandidate> spreadArtists(QList<DiscoverCandidate> candidates);

struct Ranking
{
    QList<DiscoverCandidate> list;
    QList<DiscoverCandidate> reserve;
};

namespace detail {
// uniform(): a real in [0, jitter]; shuffle(list): shuffles in place.
using Jitter = std::function<double(double jitter)>;
using Shuffle = std::function<void(QList<DiscoverCandidate> &)>;
Ranking rank(const QList<DiscoverCandidate> &pool, const DiscoverOptions &options,
             const DiscoverContext &context, const QList<DiscoverCandidate> &pinned, double jitter,
             const Jitter &draw, const Shuffle &shuffle);
} // namespace detail

// The list (the pinned picks and the best fitting candidates up to the options' length,
// under the per-artist cap and in familiarity "known" half library and half new songs
// first; shuffled, then spread by artist) and the reserve (every other fitting candidate,
// best first). A jitter above 0 adds a random 0...jitter to each score.
template<typename Generator>
[[nodiscard]] Ranking rank(const QList<DiscoverCandidate> &pool, const DiscoverOptions &options,
                           const DiscoverContext &context, const QList<DiscoverCandidate> &pinned,
                           double jitter, Generator &generator)
{
    return detail::rank(
        pool, options, context, pinned, jitter,
        [&generator](double upTo) {
            return std::uniform_real_distribution<double>(0.0, std::nextafter(upTo, upTo + 1.0))(generator);
        },
        [&generator](QList<DiscoverCandidate> &list) { std::shuffle(list.begin(), list.end(), generator); });
}

} // namespace Discover
