#include "songbits.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

qsizetype wordsFor(qsizetype size)
{
    return (size + SongBits::wordBits - 1) / SongBits::wordBits;
}

// SongBitsRank::selectInWord(), inlined where a select needs it.
[[gnu::always_inline]] inline int selectInOneWord(SongBits::Word word, int k)
{
    // The members in each byte, then their running sums: byte i of sums holds the
    // members in bytes 0 to i. The bytes whose sum is at most k come before the one that
    // holds the member; a table gives the member's place in its byte.
    static constexpr auto inByte = [] {
        std::array<std::array<quint8, 8>, 256> table{};
        for (int value = 0; value < 256; ++value) {
            int rank = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if ((value >> bit) & 1)
                    table[size_t(value)][size_t(rank++)] = quint8(bit);
            }
        }
        return table;
    }();
    constexpr SongBits::Word ones = 0x0101010101010101;
    constexpr SongBits::Word highs = 0x8080808080808080;
    SongBits::Word sums = word - ((word >> 1) & 0x5555555555555555);
    sums = (sums & 0x3333333333333333) + ((sums >> 2) & 0x3333333333333333);
    sums = ((sums + (sums >> 4)) & 0x0F0F0F0F0F0F0F0F) * ones;
    // Each byte is 0x80 + k less its sum, which keeps the high bit while the sum is at most k.
    const SongBits::Word atMostK = ((SongBits::Word(k) * ones | highs) - sums) & highs;
    const int place = std::popcount(atMostK) * 8;
    const int before = int(((sums << 8) >> place) & 0xFF);
    return place + inByte[size_t((word >> place) & 0xFF)][size_t(k - before)];
}

// How many of the n counts are at most the target, without branches.
template<qsizetype n>
[[gnu::always_inline]] inline qsizetype countAtMost(const quint32 *counts, quint32 target)
{
    int atMost = 0;
    for (qsizetype i = 0; i < n; ++i)
        atMost += counts[i] <= target;
    return atMost;
}

} // namespace

SongBits::SongBits(qsizetype size, bool filled)
    : m_words(size_t(wordsFor(size)), filled ? ~Word(0) : Word(0))
    , m_size(size)
{
    clearTail();
}

void SongBits::resize(qsizetype size)
{
    m_words.resize(size_t(wordsFor(size)), Word(0));
    m_size = size;
    clearTail();
}

void SongBits::clear()
{
    std::fill(m_words.begin(), m_words.end(), Word(0));
}

void SongBits::clearTo(qsizetype size)
{
    if (size == m_size) {
        clear();
        return;
    }
    m_words.assign(size_t(wordsFor(size)), Word(0));
    m_size = size;
}

void SongBits::clearTail()
{
    if (const qsizetype used = m_size % wordBits; used != 0)
        m_words.back() &= (Word(1) << used) - 1;
}

qsizetype SongBits::count() const
{
    qsizetype total = 0;
    for (const Word word : m_words)
        total += std::popcount(word);
    return total;
}

bool SongBits::none() const
{
    return std::all_of(m_words.cbegin(), m_words.cend(), [](Word word) { return word == 0; });
}

SongBits &SongBits::operator&=(const SongBits &other)
{
    const size_t shared = std::min(m_words.size(), other.m_words.size());
    for (size_t w = 0; w < shared; ++w)
        m_words[w] &= other.m_words[w];
    std::fill(m_words.begin() + qsizetype(shared), m_words.end(), Word(0));
    return *this;
}

SongBits &SongBits::operator|=(const SongBits &other)
{
    const size_t shared = std::min(m_words.size(), other.m_words.size());
    for (size_t w = 0; w < shared; ++w)
        m_words[w] |= other.m_words[w];
    clearTail();
    return *this;
}

SongBits &SongBits::subtract(const SongBits &other)
{
    const size_t shared = std::min(m_words.size(), other.m_words.size());
    for (size_t w = 0; w < shared; ++w)
        m_words[w] &= ~other.m_words[w];
    return *this;
}

void SongBits::invert()
{
    for (Word &word : m_words)
        word = ~word;
    clearTail();
}

std::vector<quint32> SongBits::positions() const
{
    std::vector<quint32> result;
    result.reserve(size_t(count()));
    forEach([&result](qsizetype position) { result.push_back(quint32(position)); });
    return result;
}

SongBitsRank::SongBitsRank(const SongBits &bits) : m_bits(&bits)
{
    const SongBits::Word *words = bits.words();
    const auto wordCount = bits.wordCount();
    m_beforeSize = wordCount + 1 + scanned;
    m_before.reset(new quint32[size_t(m_beforeSize)]);
    quint32 *before = m_before.get();
    quint32 total = 0;
    for (qsizetype w = 0; w < wordCount; ++w) {
        before[w] = total;
        total += quint32(std::popcount(words[w]));
    }
    before[wordCount] = total;
    m_count = total;

    // Listing a member costs a few times what counting a word does; a select by the
    // counts costs more in a sparse set. The pick reads a few hundred members at most.
    m_listed = m_count < 2 * wordCount && m_count <= mostListed;
    if (m_listed) {
        m_before.reset();
        m_beforeSize = 0;
        m_positions.resize(size_t(m_count));
        quint32 *out = m_positions.data();
        for (qsizetype w = 0; w < wordCount; ++w) {
            const auto base = quint32(w * SongBits::wordBits);
            for (SongBits::Word word = words[w]; word; word &= word - 1)
                *out++ = base + quint32(std::countr_zero(word));
        }
        return;
    }

    // Past the end no count is at most a member's number.
    std::fill(before + wordCount + 1, before + m_beforeSize, std::numeric_limits<quint32>::max());
    // The kept members are those whose number is a multiple of hintEvery: a word holds
    // one at most, so each word writes its slot and moves on by as many as it holds,
    // without a branch. One slot past the last is written and left.
    m_hintCount = (m_count + hintEvery - 1) / hintEvery;
    m_hints.reset(new quint32[size_t(m_hintCount + 1)]);
    quint32 *hint = m_hints.get();
    for (qsizetype w = 0; w < wordCount; ++w) {
        *hint = quint32(w);
        hint += (before[w + 1] + hintEvery - 1) / hintEvery - (before[w] + hintEvery - 1) / hintEvery;
    }
}

SongBitsRank::SongBitsRank(const SongBitsRank &other)
    : m_bits(other.m_bits)
    , m_count(other.m_count)
    , m_listed(other.m_listed)
    , m_positions(other.m_positions)
    , m_beforeSize(other.m_beforeSize)
    , m_hintCount(other.m_hintCount)
{
    if (other.m_before) {
        m_before.reset(new quint32[size_t(m_beforeSize)]);
        std::copy_n(other.m_before.get(), m_beforeSize, m_before.get());
        m_hints.reset(new quint32[size_t(m_hintCount + 1)]);
        std::copy_n(other.m_hints.get(), m_hintCount, m_hints.get());
    }
}

SongBitsRank &SongBitsRank::operator=(const SongBitsRank &other)
{
    if (this != &other)
        *this = SongBitsRank(other);
    return *this;
}

int SongBitsRank::selectInWord(SongBits::Word word, int k)
{
    return selectInOneWord(word, k);
}

qsizetype SongBitsRank::selectByWords(qsizetype n) const
{
    // The member lies from the kept word before it up to the next kept word. Up to
    // `scanned` words on, the counts at most its number are counted side by side, without
    // branches; further apart (a sparse set), the counts are halved, without branches too.
    const auto target = quint32(n);
    const auto hint = n / hintEvery;
    qsizetype w = m_hints[size_t(hint)];
    const qsizetype last = hint + 1 < m_hintCount ? qsizetype(m_hints[size_t(hint + 1)]) : m_beforeSize - scanned - 2;
    const quint32 *before = m_before.get();
    // A full set's kept words lie a word or two apart: as few counts are compared as
    // reach the next one.
    if (last - w < 4) {
        w += countAtMost<4>(before + w + 1, target);
    } else if (last - w < scanned) {
        w += countAtMost<scanned>(before + w + 1, target);
    } else {
        // The last of the counts from word w + 1 to `last` that is at most the number.
        const quint32 *from = before + w + 1;
        for (qsizetype left = last - w; left > 1;) {
            const qsizetype half = left / 2;
            from = from[half] <= target ? from + half : from;
            left -= half;
        }
        w = (from - before) - (*from > target);
    }
    return w * SongBits::wordBits + selectInOneWord(m_bits->words()[w], int(target - before[w]));
}
