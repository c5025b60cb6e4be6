#pragma once

#include "libraryentries.h"
#include "track.h"

#include <QHash>
#include <QList>
#include <QString>

// The songs of a library by persistent ID, the first song of each ID, in the order of the
// list they come from. Reads like a hash of ID to track (find, value, contains, iteration
// with key() and value()), but holds no table of tracks of its own: it is a library's
// index entries (LibraryEntries), whose shared blocks hold the tracks. A library load
// shares the queue engine's list of entries, so every song is held once.
//
// A pointer or reference to a track stays valid until the song is replaced or the
// library is loaded again, as with a hash's value.
class TracksByID
{
public:
    class const_iterator : public ForwardIterator<const_iterator, Track>
    {
    public:
        const_iterator() = default;
        [[nodiscard]] const Track &value() const { return m_at.value().track(); }
        [[nodiscard]] const QString &key() const { return m_at.key(); }
        void advance() { ++m_at; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }

    private:
        friend class TracksByID;
        explicit const_iterator(LibraryEntries::const_iterator at) : m_at(at) {}
        LibraryEntries::const_iterator m_at;
    };
    using iterator = const_iterator;
    using key_type = QString;
    using mapped_type = Track;

    TracksByID() = default;
    explicit TracksByID(LibraryEntries entries) : m_entries(std::move(entries)) {}
    // Songs given one by one (a test's or a tool's library): each is indexed, the first
    // song of an ID wins.
    explicit TracksByID(const QList<Track> &tracks);
    // The same from a table by ID, in the table's order. Kept for callers that build
    // their library as a hash.
    TracksByID(const QHash<QString, Track> &tracks); // NOLINT(google-explicit-constructor)

    [[nodiscard]] qsizetype size() const { return m_entries.size(); }
    [[nodiscard]] qsizetype count() const { return size(); }
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }
    [[nodiscard]] bool empty() const { return isEmpty(); }
    [[nodiscard]] bool contains(const QString &id) const { return m_entries.contains(id); }
    // The track of the ID, or the fallback.
    [[nodiscard]] Track value(const QString &id, const Track &fallback = Track()) const;
    [[nodiscard]] Track operator[](const QString &id) const { return value(id); }
    [[nodiscard]] const_iterator constFind(const QString &id) const { return const_iterator(m_entries.constFind(id)); }
    [[nodiscard]] const_iterator find(const QString &id) const { return constFind(id); }

    [[nodiscard]] const_iterator begin() const { return const_iterator(m_entries.begin()); }
    [[nodiscard]] const_iterator end() const { return const_iterator(m_entries.end()); }
    [[nodiscard]] const_iterator cbegin() const { return begin(); }
    [[nodiscard]] const_iterator cend() const { return end(); }
    [[nodiscard]] const_iterator constBegin() const { return begin(); }
    [[nodiscard]] const_iterator constEnd() const { return end(); }

    // Every track in order (a copy of each record; the texts are shared).
    [[nodiscard]] QList<Track> values() const;
    [[nodiscard]] QList<QString> keys() const;

    // The index entries holding the tracks.
    [[nodiscard]] const LibraryEntries &entries() const { return m_entries; }

    // The song replaces the one of its ID, or is added after the others; its index entry
    // is made here.
    void insert(const Track &track) { m_entries.insert(track.id, IndexedTrack(track)); }
    // As a hash is filled: the ID must be the track's.
    void insert(const QString &id, const Track &track)
    {
        Q_ASSERT(id == track.id);
        insert(track);
    }
    void insert(const IndexedTrack &entry) { m_entries.insert(entry.id(), entry); }

    // Whether both hold the same IDs with equal tracks, in any order.
    friend bool operator==(const TracksByID &a, const TracksByID &b);

private:
    LibraryEntries m_entries;
};
