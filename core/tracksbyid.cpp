/*
 * Builds a library's entries from plain tracks and answers lookups, listings and comparisons on
 * them. Both constructors wrap each track in an IndexedTrack and hand the list to one helper, and
 * the other methods go through the iterators.
 */
#include "tracksbyid.h"

namespace {

LibraryEntries entriesOf(QList<IndexedTrack> songs)
{
    // The positions are computed from the list before it is moved away, in a statement of its own
    // because the order of evaluating function arguments is not fixed.
    SongPositions positions(songs);
    return LibraryEntries(std::move(songs), std::move(positions));
}

} // namespace

TracksByID::TracksByID(const QList<Track> &tracks)
{
    QList<IndexedTrack> songs;
    songs.reserve(tracks.size());
    for (const Track &track : tracks)
        songs.append(IndexedTrack(track));
    m_entries = entriesOf(std::move(songs));
}

TracksByID::TracksByID(const QHash<QString, Track> &tracks)
{
    QList<IndexedTrack> songs;
    songs.reserve(tracks.size());
    for (const Track &track : tracks)
        songs.append(IndexedTrack(track));
    m_entries = entriesOf(std::move(songs));
}

Track TracksByID::value(const QString &id, const Track &fallback) const
{
    const const_iterator found = constFind(id);
    return found == end() ? fallback : *found;
}

QList<Track> TracksByID::values() const
{
    QList<Track> tracks;
    tracks.reserve(size());
    for (const Track &track : *this)
        tracks.append(track);
    return tracks;
}

QList<QString> TracksByID::keys() const
{
    QList<QString> ids;
    ids.reserve(size());
    for (auto it = begin(); it != end(); ++it)
        ids.append(it.key());
    return ids;
}

bool operator==(const TracksByID &a, const TracksByID &b)
{
    // With equal sizes and unique IDs, finding each ID of a in b proves that b has no others.
    if (a.size() != b.size())
        return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.end() || !(*other == it.value()))
            return false;
    }
    return true;
}
