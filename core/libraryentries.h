#pragma once

#include "forwarditerator.h"
#include "indexedtrack.h"
#include "songpositions.h"

#include <QList>
#include <QString>

#include <cstddef>

// The index entries of a library by persistent ID, the first song of each ID, in the
// order of the list they come from. Reads like a hash of ID to entry (find, value,
// iteration over the entries) but is that list and a table of positions: a library
// load shares the queue engine's list instead of filling a table of its own, and
// iteration follows the player's order of the songs.
class LibraryEntries
{
public:
    class const_iterator : public ForwardIterator<const_iterator, IndexedTrack>
    {
    public:
        const_iterator() = default;
        [[nodiscard]] const IndexedTrack &value() const { return m_of->entryAt(m_at); }
        [[nodiscard]] const QString &key() const { return value().id(); }
        void advance() { ++m_at; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }

    private:
        friend class LibraryEntries;
        const_iterator(const LibraryEntries *of, qsizetype at) : m_of(of), m_at(at) {}
        const LibraryEntries *m_of = nullptr;
        qsizetype m_at = 0;
    };
    using iterator = const_iterator;

    LibraryEntries() = default;
    // The positions must be those of the songs.
    LibraryEntries(QList<IndexedTrack> songs, SongPositions positions);

    [[nodiscard]] qsizetype size() const { return m_positions.size(); }
    [[nodiscard]] qsizetype count() const { return size(); }
    [[nodiscard]] bool isEmpty() const { return m_positions.isEmpty(); }
    [[nodiscard]] bool contains(const QString &id) const { return m_positions.contains(m_songs, id); }
    // The entry of the ID, or a default entry.
    [[nodiscard]] IndexedTrack value(const QString &id) const;
    [[nodiscard]] const_iterator constFind(const QString &id) const;
    [[nodiscard]] const_iterator find(const QString &id) const { return constFind(id); }

    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size()}; }
    [[nodiscard]] const_iterator cbegin() const { return begin(); }
    [[nodiscard]] const_iterator cend() const { return end(); }
    [[nodiscard]] const_iterator constBegin() const { return begin(); }
    [[nodiscard]] const_iterator constEnd() const { return end(); }

    // The entry replaces the one of its ID, or is added after the others.
    void insert(const QString &id, const IndexedTrack &entry);

    // The entries in order: the list itself (shared, not copied) when it holds each ID once.
    [[nodiscard]] QList<IndexedTrack> values() const;

private:
    [[nodiscard]] const IndexedTrack &entryAt(qsizetype at) const
    {
        return m_songs.at(m_positions.coversAll(m_songs) ? at : qsizetype(m_positions.firsts()[size_t(at)]));
    }

    QList<IndexedTrack> m_songs;
    SongPositions m_positions;
};
