/*
 * Numbers distinct texts through a linear-probing hash table: slots hold a hash and a number,
 * while the characters sit end to end in one buffer. A text is looked up first and stored only
 * when new.
 */
#include "textnumbers.h"

#include <QHashFunctions>

namespace {

// Any fixed value: the hashes only have to agree within one table.
constexpr size_t seed = 0x3c6ef372u;

} // namespace

quint32 TextNumbers::numberOf(QStringView text)
{
    const size_t hash = qHash(text, seed);
    if (const auto known = find(text, hash))
        return *known;
    const auto number = quint32(m_spans.size());
    m_spans.push_back({m_buffer.size(), text.size()});
    m_buffer.append(text);
    // The first text makes 64 slots; the 33rd (66 > 64) doubles them to 128.
    if (m_spans.size() * 2 > m_slots.size()) {
        // Half the slots stay free, so that searches stay short.
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), Slot());
        // Sizes are powers of two, so the mask keeps a hash in range; a new mask moves texts,
        // hence the full re-placing.
        m_mask = m_slots.size() - 1;
        for (quint32 n = 0; n < quint32(m_spans.size()); ++n)
            place(n == number ? hash : qHash(this->text(n), seed), n);
    } else {
        place(hash, number);
    }
    return number;
}

std::optional<quint32> TextNumbers::find(QStringView text) const
{
    return find(text, qHash(text, seed));
}

std::optional<quint32> TextNumbers::find(QStringView text, size_t hash) const
{
    if (m_slots.empty())
        return std::nullopt;
    // Ends at a free slot, which the half-full limit guarantees.
    for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
        const Slot &slot = m_slots[at];
        if (slot.number == 0)
            return std::nullopt;
        if (slot.hash == hash && this->text(slot.number - 1) == text)
            return slot.number - 1;
    }
}

void TextNumbers::place(size_t hash, quint32 number)
{
    size_t at = hash & m_mask;
    while (m_slots[at].number != 0)
        at = (at + 1) & m_mask;
    m_slots[at] = {hash, number + 1};
}

size_t TextNumbers::memoryUsage() const
{
    return m_slots.capacity() * sizeof(Slot) + m_spans.capacity() * sizeof(Span)
        + size_t(m_buffer.capacity()) * sizeof(QChar);
}
