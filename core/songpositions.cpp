/*
 * Finds the first song of each ID through a hash table searched slot by slot from where the hash
 * points. Building sizes the table once and adds the songs in list order, so a repeated ID meets
 * its slot taken and the earlier song stays. Lookups and additions share one search, which is sure
 * to end because at least half the slots stay free.
 */
#include "songpositions.h"

#include "songtable.h"

namespace {

size_t capacityFor(qsizetype count)
{
    // At most half the slots in use keeps searches short.
    size_t capacity = 16;
    // Doubling keeps the capacity a power of two, as the mask needs: 100 songs ask for 200 slots
    // and get 256.
    while (capacity < size_t(count) * 2)
        capacity *= 2;
    return capacity;
}

} // namespace

SongPositions::SongPositions(const QList<IndexedTrack> &songs)
{
    Table &table = writableTable();
    table.cells.assign(capacityFor(songs.size()), 0);
    table.mask = table.cells.size() - 1;
    table.firsts.reserve(size_t(songs.size()));
    // The slots lie all over the table: they are loaded a few songs ahead.
    constexpr qsizetype ahead = 16;
    const qsizetype count = songs.size();
    for (qsizetype p = 0; p < count; ++p) {
        if (p + ahead < count)
            prefetchLineForWriting(&table.cells[slotOf(songs.at(p + ahead).idHash())]);
        add(songs, p);
    }
}

size_t SongPositions::search(const QList<IndexedTrack> &songs, size_t hash, QStringView id) const
{
    const quint32 wanted = check(hash);
    const Table &table = this->table();
    for (size_t at = slotOf(hash);; at = (at + 1) & table.mask) {
        const quint64 slot = table.cells[at];
        if (slot == 0)
            return at;
        // The hash half is compared first to spare reading the song; the text decides, since
        // different IDs may share that half.
        if (quint32(slot >> 32) == wanted && QStringView(songs.at(qsizetype(quint32(slot)) - 1).id()) == id)
            return at;
    }
}

std::optional<qsizetype> SongPositions::find(const QList<IndexedTrack> &songs, QStringView id) const
{
    // An empty table may have no slots at all, and search() needs at least one.
    if (table().firsts.empty())
        return std::nullopt;
    const quint64 slot = table().cells[search(songs, IndexedTrack::hashID(id), id)];
    if (slot == 0)
        return std::nullopt;
    return qsizetype(quint32(slot)) - 1;
}

bool SongPositions::add(const QList<IndexedTrack> &songs, qsizetype position)
{
    // Done before the search, as growing moves the slots. With 16 slots eight IDs fit; adding a
    // ninth doubles them.
    if ((table().firsts.size() + 1) * 2 > table().cells.size())
        grow(songs);
    const IndexedTrack &song = songs.at(position);
    const size_t at = search(songs, song.idHash(), song.id());
    if (table().cells[at] != 0)
        return false;
    Table &table = writableTable();
    table.cells[at] = (quint64(check(song.idHash())) << 32) | quint64(position + 1);
    table.firsts.push_back(quint32(position));
    return true;
}

const SongPositions::Table &SongPositions::table() const
{
    static const Table empty;
    return m_table ? *m_table : empty;
}

SongPositions::Table &SongPositions::writableTable()
{
    if (!m_table)
        m_table = new Table;
    return *m_table;
}

void SongPositions::grow(const QList<IndexedTrack> &songs)
{
    Table &table = writableTable();
    table.cells.assign(std::max<size_t>(16, table.cells.size() * 2), 0);
    table.mask = table.cells.size() - 1;
    // The new mask must be in place by now, since slotOf() reads it. These IDs all differ, so the
    // first free slot will do without comparing texts.
    for (const quint32 p : table.firsts) {
        const size_t hash = songs.at(p).idHash();
        size_t at = slotOf(hash);
        while (table.cells[at] != 0)
            at = (at + 1) & table.mask;
        table.cells[at] = (quint64(check(hash)) << 32) | quint64(p + 1);
    }
}

bool SongPositions::samePositions(const QList<IndexedTrack> &songs, const SongPositions &other,
                                  const QList<IndexedTrack> &otherSongs) const
{
    if (size() != other.size())
        return false;
    // With equal sizes, finding each ID of this table in the other leaves no room there for
    // further IDs.
    for (const quint32 p : table().firsts) {
        const std::optional<qsizetype> there = other.find(otherSongs, songs.at(p).id());
        if (there != qsizetype(p))
            return false;
    }
    return true;
}
