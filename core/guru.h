#pragma once

#include "indexedtrack.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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
    return detail::pickWeighted(count, matches, excluding, [&generator] {
        return std::uniform_real_distribution<double>(0.0001, 1.0)(generator);
    });
}

} // namespace Guru
