#include "songpositions.h"

#include "songtable.h"

namespace {

size_t capacityFor(qsizetype count)
{
    // At most half the slots in use keeps searches short.
    size_t capacity = 16;
    while (capacity < size_t(count) * 2)
        capacity *= 2;
    return capacity;
}

} // namespace

SongPositions::SongPositions(const QList<IndexedTrack> &songs)
{
    m_slots.assign(capacityFor(songs.size()), 0);
    m_mask = m_slots.size() - 1;
    m_firsts.reserve(size_t(songs.size()));
    // The slots lie all over the table: they are loaded a few songs ahead.
    constexpr qsizetype ahead = 16;
    const qsizetype count = songs.size();
    for (qsizetype p = 0; p < count; ++p) {
        if (p + ahead < count)
            prefetchLineForWriting(&m_slots[slotOf(songs.at(p + ahead).idHash())]);
        add(songs, p);
    }
}

size_t SongPositions::search(const QList<IndexedTrack> &songs, size_t hash, QStringView id) const
{
    const quint32 wanted = check(hash);
    for (size_t at = slotOf(hash);; at = (at + 1) & m_mask) {
        const quint64 slot = m_slots[at];
        if (slot == 0)
            return at;
        if (quint32(slot >> 32) == wanted && QStringView(songs.at(qsizetype(quint32(slot)) - 1).id()) == id)
            return at;
    }
}

std::optional<qsizetype> SongPositions::find(const QList<IndexedTrack> &songs, QStringView id) const
{
    if (m_firsts.empty())
        return std::nullopt;
    const quint64 slot = m_slots[search(songs, IndexedTrack::hashID(id), id)];
    if (slot == 0)
        return std::nullopt;
    return qsizetype(quint32(slot)) - 1;
}

bool SongPositions::add(const QList<IndexedTrack> &songs, qsizetype position)
{
    if ((m_firsts.size() + 1) * 2 > m_slots.size())
        grow(songs);
    const IndexedTrack &song = songs.at(position);
    const size_t at = search(songs, song.idHash(), song.id());
    if (m_slots[at] != 0)
        return false;
    m_slots[at] = (quint64(check(song.idHash())) << 32) | quint64(position + 1);
    m_firsts.push_back(quint32(position));
    return true;
}

void SongPositions::grow(const QList<IndexedTrack> &songs)
{
    m_slots.assign(std::max<size_t>(16, m_slots.size() * 2), 0);
    m_mask = m_slots.size() - 1;
    for (const quint32 p : m_firsts) {
        const size_t hash = songs.at(p).idHash();
        size_t at = slotOf(hash);
        while (m_slots[at] != 0)
            at = (at + 1) & m_mask;
        m_slots[at] = (quint64(check(hash)) << 32) | quint64(p + 1);
    }
}

bool SongPositions::samePositions(const QList<IndexedTrack> &songs, const SongPositions &other,
                                  const QList<IndexedTrack> &otherSongs) const
{
    if (size() != other.size())
        return false;
    for (const quint32 p : m_firsts) {
        const std::optional<qsizetype> there = other.find(otherSongs, songs.at(p).id());
        if (there != qsizetype(p))
            return false;
    }
    return true;
}
