#pragma once

#include "indexedtrack.h"
#include "track.h"

class PositionSet;
class SelectionIndex;
class SongBits;
class SongBitsRank;

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <random>

// The two ways Up Next is filled from the matching songs: a random pick that prefers
// songs not heard lately and spaces out artists, and a walk through the library in album
// order. Songs are identified by their persistent ID throughout.
//
// Each comes in two forms: over a list of songs (the pool), and over the positions of a
// library laid out in a SelectionIndex (the pool a SongBits, as SelectionIndex::select()
// gives it). Both follow the same rules; the second reads no song it does not return.
namespace QueueSelector {

// Song IDs a random pick keeps away from, strictest first. The first set is never
// relaxed; when no candidate is left without the third set it is given up, and then the
// second.
using Avoiding = std::array<QSet<QString>, 3>;
// The same as positions in the library; null for an empty set. Small sets are best kept
// sparse: the pick only tests the positions it draws against them.
using AvoidingPositions = std::array<const PositionSet *, 3>;

namespace detail {
// Draws a uniform integer in [0, bound).
using Draw = std::function<quint32(quint32 bound)>;

template<typename Generator>
Draw drawFrom(Generator &generator)
{
    return [&generator](quint32 bound) { return std::uniform_int_distribution<quint32>(0, bound - 1)(generator); };
}

QList<Track> pickRandom(qsizetype count, const QList<IndexedTrack> &pool, const Avoiding &avoiding,
                        const QStringList &recentArtists, qsizetype artistWindow, const Draw &draw);
QList<qsizetype> pickRandomAt(qsizetype count, const SelectionIndex &index, const SongBitsRank &pool,
                             const AvoidingPositions &avoiding, const QStringList &recentArtists,
                             qsizetype artistWindow, const Draw &draw);
} // namespace detail

// Up to count songs in random order, no song twice, drawn from the freshest tier that
// still has songs (so possibly fewer than count). No artist (compared lowercased) comes
// back within artistWindow songs of its last appearance, counting recentArtists (oldest
// first) before the new ones, as long as another artist is available.
// The generator is any uniform random bit generator, used in place: a seeded one gives a
// repeatable pick.
template<typename Generator>
[[nodiscard]] QList<Track> pickRandom(qsizetype count, const QList<IndexedTrack> &pool,
                                      const Avoiding &avoiding, const QStringList &recentArtists,
                                      qsizetype artistWindow, Generator &generator)
{
    return detail::pickRandom(count, pool, avoiding, recentArtists, artistWindow, detail::drawFrom(generator));
}

// The same pick from the positions of a library laid out in the index; gives the
// positions of the songs picked (see tracksAt()). The pool comes ranked, so that one
// ranking serves every pick from the same matches: the pick then reads only the songs it
// draws, and the words of the sets only when few of the songs drawn are fresh.
template<typename Generator>
[[nodiscard]] QList<qsizetype> pickRandomAt(qsizetype count, const SelectionIndex &index, const SongBitsRank &pool,
                                            const AvoidingPositions &avoiding, const QStringList &recentArtists,
                                            qsizetype artistWindow, Generator &generator)
{
    return detail::pickRandomAt(count, index, pool, avoiding, recentArtists, artistWindow,
                                detail::drawFrom(generator));
}

// Up to count songs in album order, starting right after `after` (or where it would
// sort when it is not in the pool), wrapping round once. Excluded songs and `after`
// itself are left out.
[[nodiscard]] QList<Track> pickInOrder(qsizetype count, const QList<IndexedTrack> &pool,
                                       const QSet<QString> &excluding,
                                       const std::optional<Track> &after);
// The same walk over the pool's positions in songs, in the index's album order; gives the
// positions of the songs taken.
[[nodiscard]] QList<qsizetype> pickInOrderAt(qsizetype count, const QList<IndexedTrack> &songs,
                                             const SelectionIndex &index, const SongBits &pool,
                                             const QSet<QString> &excluding, const std::optional<Track> &after);

// The records of the songs at these positions.
[[nodiscard]] QList<Track> tracksAt(const QList<IndexedTrack> &songs, const QList<qsizetype> &positions);
// The entries of the songs at these positions: each shares its record with the library's
// entry, so a list of them costs a count per song where records cost a copy of every text.
[[nodiscard]] QList<IndexedTrack> entriesAt(const QList<IndexedTrack> &songs, const QList<qsizetype> &positions);

// Album order: album artist (the artist when empty), album, disc, track, title; texts
// lowercased and compared canonically, by code point.
[[nodiscard]] bool inAlbumOrder(const Track &first, const Track &second);

} // namespace QueueSelector
