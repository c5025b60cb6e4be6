#pragma once

#include "indexedtrack.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// Values kept by song ID, laid out for passes over a whole library: the tables are found
// by the hashes the index entries keep, and filled with the loads overlapped.

// Starts loading memory that is about to be read; only a hint.
inline void prefetchLine(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

// The same for memory about to be written.
inline void prefetchLineForWriting(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address, 1);
#else
    Q_UNUSED(address);
#endif
}

// Open addressing by song ID over the hashes the index entries keep (IndexedTrack::idHash),
// each slot holding its value, so that finding a song's value hashes no text and usually
// reads one slot. A slot keeps the upper half of the ID's hash, to pass over other IDs
// without reading them, and points at the ID's characters, which must outlive the table.
template<typename Value>
class SongTable
{
public:
    explicit SongTable(qsizetype expected) { resize(capacityFor(expected)); }

    // Adds an ID the table does not hold yet, with its hashID(), and gives its value.
    Value &insertNew(size_t hash, const QString &id)
    {
        if (size_t(m_used + 1) * 10 > m_slots.size() * 7)
            resize(m_slots.size() * 2);
        size_t at = hash & m_mask;
        while (m_slots[at].id)
            at = (at + 1) & m_mask;
        Slot &slot = m_slots[at];
        // A null text may have no characters to point at; any address marks the slot used.
        static constexpr QChar noCharacters;
        slot.id = id.constData() ? id.constData() : &noCharacters;
        slot.idSize = quint32(id.size());
        slot.check = check(hash);
        ++m_used;
        return slot.value;
    }

    // Asks the processor to start loading the slot where a search for the hash begins.
    void prefetchHash(size_t hash) const { prefetchLine(&m_slots[hash & m_mask]); }

    const Value *find(const IndexedTrack &song) const
    {
        const Slot *slot = slotFor(song.idHash(), song.id());
        return slot->id ? &slot->value : nullptr;
    }

    void prefetch(const IndexedTrack &song) const { prefetchHash(song.idHash()); }

private:
    struct Slot
    {
        const QChar *id = nullptr; // null: free
        quint32 check = 0;
        quint32 idSize = 0;
        Value value{};
    };

    static quint32 check(size_t hash) { return quint32(quint64(hash) >> 32); }

    static size_t capacityFor(qsizetype count)
    {
        size_t capacity = 16;
        while (capacity * 7 < size_t(count) * 10)
            capacity *= 2;
        return capacity;
    }

    // The slot of the ID, or the free slot where it would go.
    const Slot *slotFor(size_t hash, const QString &id) const
    {
        const quint32 wanted = check(hash);
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const Slot &slot = m_slots[at];
            if (!slot.id
                || (slot.check == wanted && slot.idSize == size_t(id.size())
                    && (slot.id == id.constData() || QStringView(slot.id, id.size()) == QStringView(id)))) {
                return &slot;
            }
        }
    }

    void resize(size_t capacity)
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
        m_mask = capacity - 1;
        for (Slot &slot : old) {
            if (!slot.id)
                continue;
            const QStringView id(slot.id, slot.idSize);
            size_t at = IndexedTrack::hashID(id) & m_mask;
            while (m_slots[at].id)
                at = (at + 1) & m_mask;
            m_slots[at] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    qsizetype m_used = 0;
};

// Fills a table from a map keyed by song ID. The map's nodes and ID texts lie all over
// memory: the IDs are hashed, and the slots filled, a few entries behind the loads started
// for them, so that the waits overlap.
template<typename Value, typename MapValue, typename Fill>
void layOut(SongTable<Value> &table, const QHash<QString, MapValue> &map, Fill fill)
{
    struct Item
    {
        const QString *id;
        const MapValue *value;
        size_t hash;
    };
    std::vector<Item> items;
    items.reserve(size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        items.push_back({&it.key(), &it.value(), 0});
    constexpr size_t ahead = 8;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i + ahead < items.size())
            prefetchLine(items[i + ahead].id->constData());
        items[i].hash = IndexedTrack::hashID(*items[i].id);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (i + ahead < items.size())
            table.prefetchHash(items[i + ahead].hash);
        fill(table.insertNew(items[i].hash, *items[i].id), *items[i].value);
    }
}
