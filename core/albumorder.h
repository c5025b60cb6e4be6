#pragma once

#include "indexedtrack.h"
#include "track.h"

#include <QList>

#include <compare>
#include <vector>

// A list of songs in album order, worked out once: album artist (the artist when empty),
// album, disc, track, title; texts lowercased and compared canonically, by code point.
// Songs equal in all five keep their list order. Positions are indexes into the list the
// order was made from; ranks are places in album order.
class AlbumOrder
{
public:
    AlbumOrder() = default;
    explicit AlbumOrder(const QList<IndexedTrack> &songs);

    [[nodiscard]] qsizetype size() const { return qsizetype(m_order.size()); }
    // The position of the song at a rank.
    [[nodiscard]] qsizetype at(qsizetype rank) const { return m_order[size_t(rank)]; }
    [[nodiscard]] qsizetype rankOf(qsizetype position) const { return m_rank[size_t(position)]; }
    // The first rank whose song sorts after the track; size() when none does.
    [[nodiscard]] qsizetype firstAfter(const QList<IndexedTrack> &songs, const Track &track) const;

    // The song at position changed in the list (songs already holds the new entry): it
    // moves to its new place. A position of size() is a new song at the end of the list.
    void update(const QList<IndexedTrack> &songs, qsizetype position);

    [[nodiscard]] size_t memoryUsage() const
    {
        return (m_order.capacity() + m_rank.capacity()) * sizeof(quint32);
    }

    // Album order of two songs; equal when all five keys are.
    [[nodiscard]] static std::strong_ordering compare(const Track &first, const Track &second);

private:
    void renumberFrom(size_t rank);

    std::vector<quint32> m_order; // position by rank
    std::vector<quint32> m_rank;  // rank by position
};
