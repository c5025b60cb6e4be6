#pragma once

#include "indexedtrack.h"

#include <QList>
#include <QSharedData>
#include <QStringView>

#include <optional>
#include <vector>

// Where the first song of every persistent ID stands in a list of index entries. A list
// read from the player may hold an ID twice; the first song wins.
//
// The table is found by the ID hashes the entries keep (IndexedTrack::idHash), so that
// laying it out hashes no text and reads the entries in order. It keeps positions only:
// a search compares the ID with the entry's, so the calls take the list the table was
// made from, which must be changed only in step with it (an entry replaced by one with
// the same ID, or songs appended and added()). Copies share one table until one of them
// takes in a song.
class SongPositions
{
public:
    SongPositions() = default;
    explicit SongPositions(const QList<IndexedTrack> &songs);

    // The number of different IDs.
    [[nodiscard]] qsizetype size() const { return qsizetype(table().firsts.size()); }
    [[nodiscard]] bool isEmpty() const { return table().firsts.empty(); }

    [[nodiscard]] std::optional<qsizetype> find(const QList<IndexedTrack> &songs, QStringView id) const;
    [[nodiscard]] bool contains(const QList<IndexedTrack> &songs, QStringView id) const
    {
        return find(songs, id).has_value();
    }

    // Takes in the song at position (the last of the list); false when its ID was known.
    bool add(const QList<IndexedTrack> &songs, qsizetype position);

    // The position of each first song, in list order.
    [[nodiscard]] const std::vector<quint32> &firsts() const { return table().firsts; }
    // Whether every song of the list is the first of its ID.
    [[nodiscard]] bool coversAll(const QList<IndexedTrack> &songs) const
    {
        return size() == songs.size();
    }

    // Whether both tables give every ID the same position.
    [[nodiscard]] bool samePositions(const QList<IndexedTrack> &songs, const SongPositions &other,
                                     const QList<IndexedTrack> &otherSongs) const;

private:
    // A slot holds the position + 1 in its lower half (0: free) and the upper half of
    // the ID's hash in its upper half, to pass over other IDs without reading them.
    [[nodiscard]] static quint32 check(size_t hash) { return quint32(quint64(hash) >> 32); }
    [[nodiscard]] size_t slotOf(size_t hash) const { return size_t(hash) & table().mask; }
    // The slot holding the ID of the hash, or the free slot where it would go.
    [[nodiscard]] size_t search(const QList<IndexedTrack> &songs, size_t hash, QStringView id) const;
    void grow(const QList<IndexedTrack> &songs);

    struct Table : QSharedData
    {
        std::vector<quint64> cells; // the slots
        size_t mask = 0;
        std::vector<quint32> firsts;
    };
    // What is read; a table moved from reads as empty.
    [[nodiscard]] const Table &table() const;
    // What add() and grow() write: the table, copied first while a copy shares it.
    [[nodiscard]] Table &writableTable();

    QSharedDataPointer<Table> m_table;
};
