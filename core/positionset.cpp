/*
 * Keeps a set of positions either as a sorted vector or as bits, and does set algebra against
 * plain SongBits in whichever form is held. m_dense says which of m_sparse and m_bits counts, and
 * m_count must follow every change, since the choice of form rests on it. A set turns from sparse
 * to dense as insert() fills it, but erase() does not turn it back. The union calls gather sparse
 * sets in a spare set so that whole words can be combined.
 */
#include "positionset.h"

#include <array>
#include <utility>

PositionSet PositionSet::fromSorted(std::vector<quint32> positions, qsizetype size)
{
    PositionSet set;
    set.m_count = qsizetype(positions.size());
    // In a library of 3200 songs, 100 positions stay sparse (100 * 32 is not above 3200) and 101
    // become bits: 404 bytes against 400.
    if (fitsBits(set.m_count, size)) {
        set.m_dense = true;
        set.m_bits = SongBits(size);
        for (const quint32 p : positions)
            set.m_bits.set(p);
    } else {
        positions.shrink_to_fit();
        set.m_sparse = std::move(positions);
    }
    return set;
}

PositionSet PositionSet::fromBits(SongBits bits, std::optional<qsizetype> known)
{
    // A known count is taken as it is, so a wrong one would pick the wrong form and, for a dense
    // set, stay in m_count.
    const qsizetype count = known ? *known : bits.count();
    if (!fitsBits(count, bits.size()))
        return fromSorted(bits.positions(), bits.size());
    PositionSet set;
    set.m_count = count;
    set.m_dense = true;
    set.m_bits = std::move(bits);
    return set;
}

void PositionSet::insert(quint32 p, qsizetype size)
{
    if (m_dense) {
        if (!m_bits.test(p)) {
            m_bits.set(p);
            ++m_count;
        }
        return;
    }
    const auto at = std::lower_bound(m_sparse.begin(), m_sparse.end(), p);
    if (at != m_sparse.end() && *at == p)
        return;
    m_sparse.insert(at, p);
    ++m_count;
    // The vector is moved into the parameter before *this is assigned, so the set can be rebuilt
    // from its own positions.
    if (fitsBits(m_count, size))
        *this = fromSorted(std::move(m_sparse), size);
}

void PositionSet::erase(quint32 p)
{
    if (m_dense) {
        if (m_bits.test(p)) {
            m_bits.reset(p);
            --m_count;
        }
        return;
    }
    const auto at = std::lower_bound(m_sparse.begin(), m_sparse.end(), p);
    if (at != m_sparse.end() && *at == p) {
        m_sparse.erase(at);
        --m_count;
    }
}

void PositionSet::resize(qsizetype size)
{
    // Sparse positions do not depend on the size, so only the bits have to grow.
    if (m_dense)
        m_bits.resize(size);
}

qsizetype PositionSet::countIn(const SongBits &bits) const
{
    qsizetype total = 0;
    if (m_dense) {
        const SongBits::Word *a = m_bits.words();
        const SongBits::Word *b = bits.words();
        // Words past the shorter set could only add zero.
        const qsizetype shared = std::min(m_bits.wordCount(), bits.wordCount());
        // Four sums, so that each count need not wait for the one before.
        std::array<qsizetype, 4> sums{};
        qsizetype w = 0;
        for (; w + 4 <= shared; w += 4) {
            for (size_t i = 0; i < 4; ++i)
                sums[i] += std::popcount(a[w + qsizetype(i)] & b[w + qsizetype(i)]);
        }
        for (; w < shared; ++w)
            total += std::popcount(a[w] & b[w]);
        return total + sums[0] + sums[1] + sums[2] + sums[3];
    }
    for (const quint32 p : m_sparse)
        total += bits.test(p);
    return total;
}

void PositionSet::orInto(SongBits &bits) const
{
    if (m_dense) {
        bits |= m_bits;
        return;
    }
    for (const quint32 p : m_sparse)
        bits.set(p);
}

void PositionSet::subtractFrom(SongBits &bits) const
{
    if (m_dense) {
        bits.subtract(m_bits);
        return;
    }
    for (const quint32 p : m_sparse)
        bits.reset(p);
}

void PositionSet::intersect(SongBits &bits, SongBits &spare) const
{
    if (m_dense) {
        bits &= m_bits;
        return;
    }
    // The survivors are gathered in spare and swapped in, so afterwards spare holds the old bits
    // and must count as scratch.
    spare.clearTo(bits.size());
    for (const quint32 p : m_sparse) {
        if (bits.test(p))
            spare.set(p);
    }
    std::swap(bits, spare);
}

std::vector<const SongBits::Word *> PositionSet::wordsOfUnion(std::span<const PositionSet *const> sets,
                                                              qsizetype size, SongBits &spare)
{
    // The pointers lead into the sets and spare, so they hold only while none of these is changed.
    std::vector<const SongBits::Word *> lists;
    bool anySparse = false;
    for (const PositionSet *set : sets) {
        if (set->isEmpty())
            continue;
        if (set->isDense())
            lists.push_back(set->bits().words());
        else
            anySparse = true;
    }
    if (anySparse) {
        spare.clearTo(size);
        for (const PositionSet *set : sets) {
            if (!set->isDense())
                set->orInto(spare);
        }
        lists.push_back(spare.words());
    }
    return lists;
}

void PositionSet::keepUnion(SongBits &bits, std::span<const PositionSet *const> sets, SongBits &spare)
{
    // The sets are the size of bits. One sparse set alone is best tested position by
    // position.
    if (sets.size() == 1 && !sets.front()->isDense()) {
        sets.front()->intersect(bits, spare);
        return;
    }
    const std::vector<const SongBits::Word *> lists = wordsOfUnion(sets, bits.size(), spare);
    SongBits::Word *out = bits.words();
    SongBits::forEachUnion(lists, 0, bits.wordCount(), [out](qsizetype w, SongBits::Word word) { out[w] &= word; });
}
