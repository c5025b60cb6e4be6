#pragma once

#include "albumorder.h"
#include "filterengine.h"
#include "filterstate.h"
#include "indexedtrack.h"
#include "positionset.h"
#include "songbits.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The library laid out for answering What-to-play selections by set algebra instead of
// a visit to every song: per palette name the songs that have it of their own, that mark
// it "is not" and that crowd data gives it; per star value, own and crowd's; favourites,
// dislikes and playable songs; release years, years added and original years by song.
// A selection combines these word by word (FilterEngine::matches is the rule, and the
// index agrees with it song for song) and gives the matching positions as a SongBits.
//
// Positions are indexes into the list of songs the index was made from. The index keeps
// no copy of that list: the calls that read songs take it, and it must be the same list,
// changed only through replace() and append(). Built once per library load; crowd data
// and original years are taken in with setSources(), which redoes only the songs whose
// data changed. Const members may run on several threads at once; changes need the index
// to themselves.
class SelectionIndex
{
public:
    SelectionIndex();
    explicit SelectionIndex(const QList<IndexedTrack> &songs);
    ~SelectionIndex();
    SelectionIndex(SelectionIndex &&other) noexcept;
    SelectionIndex &operator=(SelectionIndex &&other) noexcept;
    SelectionIndex(const SelectionIndex &) = delete;
    SelectionIndex &operator=(const SelectionIndex &) = delete;

    [[nodiscard]] qsizetype size() const;

    // The data from outside that selections under a rating source other than mine, and
    // with original years, read. The index keeps the maps (shared, not copied) and
    // compares later ones with them, so that passing the same maps again costs nothing.
    void setSources(const QList<IndexedTrack> &songs, const FilterEngine::CrowdStars &crowdStars,
                    const FilterEngine::CrowdNames &crowdNames, const FilterEngine::OriginalYears &originalYears);

    // The song at position was replaced (songs already holds the new entry; previous is
    // the entry it had).
    void replace(const QList<IndexedTrack> &songs, qsizetype position, const IndexedTrack &previous);
    // A song was added at the end of songs.
    void append(const QList<IndexedTrack> &songs);

    // The songs that pass the selection, as FilterEngine::filter() decides with the
    // crowd data and original years last given to setSources().
    [[nodiscard]] SongBits select(const FilterState &state, const FilterEngine::Sections &sections) const;

    // The songs last heard after the moment, and how many they are when count is given.
    // The index keeps the last answer and moves it along to the next moment asked for, so
    // that asking again as time goes on costs a step per song heard in between.
    [[nodiscard]] SongBits heardAfter(const QDateTime &moment, qsizetype *count = nullptr) const;

    // Every position of songs with one of these IDs; a few IDs give a sparse set, whose
    // making does not grow with the library.
    [[nodiscard]] PositionSet positionsOf(const QList<IndexedTrack> &songs, const QSet<QString> &ids) const;
    [[nodiscard]] std::vector<quint32> positionsOf(const QList<IndexedTrack> &songs, const QString &id) const;
    // The first position holding the same ID as position: the list may hold a song twice.
    [[nodiscard]] qsizetype firstWithSameID(qsizetype position) const;
    [[nodiscard]] bool hasDuplicateIDs() const;

    // How the pick keeps artists apart: a number per artist, the same for texts that
    // compare alike (lowercased, canonically). Texts no song has get numbers of their own.
    [[nodiscard]] quint32 artistAt(qsizetype position) const;
    // Starts loading what artistAt() reads, for a call soon after.
    void prefetchArtist(qsizetype position) const;
    // artistAt() of every position, for loops that read many.
    [[nodiscard]] const quint32 *artistTable() const;
    [[nodiscard]] QList<quint32> artistNumbers(const QStringList &artists) const;

    // The songs in album order, worked out on first use and kept up to date from then on.
    [[nodiscard]] const AlbumOrder &albumOrder(const QList<IndexedTrack> &songs) const;

    // Bytes held, for measurements.
    [[nodiscard]] size_t memoryUsage() const;

    // The text artists are compared by.
    [[nodiscard]] static QString artistKey(const QString &artist);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
