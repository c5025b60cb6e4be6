/*
 * Looks entries up through a table of positions that has to stay in step with the song list. Where
 * the list holds an ID twice, both songs stay in it, but iteration and values() go by the first
 * one of each ID. insert() therefore changes the list and the table together.
 */
#include "libraryentries.h"

#include <algorithm>

LibraryEntries::LibraryEntries(QList<IndexedTrack> songs, SongPositions positions)
    : m_songs(std::move(songs)), m_positions(std::move(positions))
{
}

IndexedTrack LibraryEntries::value(const QString &id) const
{
    const std::optional<qsizetype> position = m_positions.find(m_songs, id);
    return position ? m_songs.at(*position) : IndexedTrack();
}

LibraryEntries::const_iterator LibraryEntries::constFind(const QString &id) const
{
    const std::optional<qsizetype> position = m_positions.find(m_songs, id);
    if (!position)
        return end();
    if (m_positions.coversAll(m_songs))
        return {this, *position};
    // The first positions are in ascending order.
    const std::vector<quint32> &firsts = m_positions.firsts();
    // An iterator counts among the first songs, not in the list: with firsts 0, 2, 5, position 5
    // gives index 2.
    return {this, qsizetype(std::lower_bound(firsts.cbegin(), firsts.cend(), quint32(*position)) - firsts.cbegin())};
}

void LibraryEntries::insert(const QString &id, const IndexedTrack &entry)
{
    Q_ASSERT(entry.id() == id);
    if (const std::optional<qsizetype> position = m_positions.find(m_songs, id)) {
        // The ID is the same, so the positions still hold.
        m_songs[*position] = entry;
        return;
    }
    m_songs.append(entry);
    m_positions.add(m_songs, m_songs.size() - 1);
}

QList<IndexedTrack> LibraryEntries::values() const
{
    if (m_positions.coversAll(m_songs))
        return m_songs;
    QList<IndexedTrack> firsts;
    firsts.reserve(size());
    for (const quint32 position : m_positions.firsts())
        firsts.append(m_songs.at(position));
    return firsts;
}
