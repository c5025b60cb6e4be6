#pragma once

#include "songbits.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

// A stored set of song positions: the positions in order while there are few, one bit per
// song once that takes less room. Most palette names are rare in a large library and a
// few are everywhere; this keeps both small. Positions are below the library's size,
// which the calls that may add bits are given.
class PositionSet
{
public:
    PositionSet() = default;
    // From positions in ascending order, none twice.
    [[nodiscard]] static PositionSet fromSorted(std::vector<quint32> positions, qsizetype size);
    // From a set of the library's size; its count, when known, is not worked out again.
    [[nodiscard]] static PositionSet fromBits(SongBits bits, std::optional<qsizetype> count = std::nullopt);

    [[nodiscard]] qsizetype count() const { return m_count; }
    [[nodiscard]] bool isEmpty() const { return m_count == 0; }
    [[nodiscard]] bool isDense() const { return m_dense; }
    [[nodiscard]] bool contains(quint32 p) const
    {
        return m_dense ? m_bits.test(p) : std::binary_search(m_sparse.cbegin(), m_sparse.cend(), p);
    }

    // The set of a dense one; the positions, ascending, of a sparse one.
    [[nodiscard]] const SongBits &bits() const { return m_bits; }
    [[nodiscard]] const std::vector<quint32> &sorted() const { return m_sparse; }

    void insert(quint32 p, qsizetype size);
    void erase(quint32 p);
    // The library grew.
    void resize(qsizetype size);

    // How many of the set's positions bits holds: a pass over the words of a dense set, a
    // test per position of a sparse one.
    [[nodiscard]] qsizetype countIn(const SongBits &bits) const;

    // bits |= this set.
    void orInto(SongBits &bits) const;
    // bits -= this set.
    void subtractFrom(SongBits &bits) const;
    // bits &= this set. The spare set, made the library's size when it is not, may be
    // swapped in.
    void intersect(SongBits &bits, SongBits &spare) const;

    // bits &= the union of the sets (none: bits is cleared), in one pass over the words.
    // The sparse sets are gathered in the spare set first, made the size of bits.
    static void keepUnion(SongBits &bits, std::span<const PositionSet *const> sets, SongBits &spare);
    // The words of the dense sets, and of spare holding the sparse ones when there are any.
    [[nodiscard]] static std::vector<const SongBits::Word *>
    wordsOfUnion(std::span<const PositionSet *const> sets, qsizetype size, SongBits &spare);

    template<typename F>
    void forEach(F f) const
    {
        if (m_dense)
            m_bits.forEach([&f](qsizetype p) { f(quint32(p)); });
        else
            std::for_each(m_sparse.cbegin(), m_sparse.cend(), f);
    }

    [[nodiscard]] size_t memoryUsage() const { return m_bits.memoryUsage() + m_sparse.capacity() * sizeof(quint32); }

private:
    // Four bytes a position against one bit a song.
    static bool fitsBits(qsizetype count, qsizetype size) { return count * 32 > size; }

    std::vector<quint32> m_sparse;
    SongBits m_bits;
    qsizetype m_count = 0;
    bool m_dense = false;
};
