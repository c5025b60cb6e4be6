#pragma once

#include "guruoptions.h"
#include "indexedtrack.h"
#include "namekey.h"
#include "stars.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <random>

// A library song matched to a seed by Guru, with its score and the short texts that say
// why it was chosen.
struct GuruMatch
{
    IndexedTrack song;
    double score = 0.0;
    QStringList reasons;
    friend bool operator==(const GuruMatch &, const GuruMatch &) = default;
};

namespace Guru {

// Section name -> the seed's names in it: its genre key (unless marked "~") in the
// genre's section ("Genre" when the map has none), every "+" name in its section ("Vibe"
// when the map has none).
using NameGroups = QHash<QString, QSet<NameKey>>;
[[nodiscard]] NameGroups nameGroups(const IndexedTrack &seed, const QHash<NameKey, QString> &sections);

using DisplayName = std::function<QString(const NameKey &)>;
using StarsOf = std::function<Stars(const IndexedTrack &)>;

// The library songs that go with the seed, best first (score, then persistent ID): a
// song shares a name of each of the seed's Genre, Vibe and Origin groups that its option
// turns on, lies within the era, has the least stars, is not the seed nor (unless
// allowed) by the seed's artist, and carries no avoided name and no name the seed is
// marked "~" for. Pure; the functions are called during the call only.
[[nodiscard]] QList<GuruMatch> matches(const IndexedTrack &seed, const QList<IndexedTrack> &library,
                                       const QHash<NameKey, QString> &sections, const GuruOptions &options,
                                       const QSet<NameKey> &avoiding, const DisplayName &displayName,
                                       const StarsOf &stars);

namespace detail {
// Draws a number uniformly from [0.0001, 1].
using Draw = std::function<double()>;
QList<GuruMatch> pickWeighted(qsizetype count, const QList<GuruMatch> &matches,
                              const QSet<QString> &excluding, const Draw &draw);
} // namespace detail

// Up to count matches in a weighted random order: each eligible match gets the key
// u^(1 / max(score, 0.1)), u uniform in [0.0001, 1], and they are taken by descending key;
// a match whose artist (lowercased) is among the last 3 chosen is passed over for a later
// one while there is one. Never a song twice, never an excluded song ID; fewer when fewer
// are eligible. The generator is any uniform random bit generator, used in place.
template<typename Generator>
[[nodiscard]] QList<GuruMatch> pickWeighted(qsizetype count, const QList<GuruMatch> &matches,
                                            const QSet<QString> &excluding, Generator &generator)
{
    // The upper bound is open in the distribution; one step past 1 lets 1 itself occur.
    return detail::pickWeighted(count, matches, excluding, [&generator] {
        return std::uniform_real_distribution<double>(0.0001, std::nextafter(1.0, 2.0))(generator);
    });
}

} // namespace Guru
