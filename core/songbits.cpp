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
    // A word holds a few kept members at most: each word writes that many slots and moves
    // on by as many as it holds, without a branch. Room for one a word to begin with,
    // which a set of up to 16 members a word needs; fuller ones make more, checked once
    // for a block of words.
    constexpr qsizetype mostPerWord = SongBits::wordBits / hintEvery;
    constexpr qsizetype block = 64;
    qsizetype room = wordCount + block * mostPerWord;
    m_hints.reset(new quint32[size_t(room)]);
    quint32 *before = m_before.get();
    qsizetype used = 0;
    quint32 total = 0;
    for (qsizetype start = 0; start < wordCount; start += block) {
        if (used + block * mostPerWord > room) {
            room = std::min(room * 2, (wordCount + block) * mostPerWord);
            std::unique_ptr<quint32[]> more(new quint32[size_t(room)]);
            std::copy_n(m_hints.get(), used, more.get());
            m_hints = std::move(more);
        }
        quint32 *hint = m_hints.get() + used;
        const qsizetype end = std::min(wordCount, start + block);
        for (qsizetype w = start; w < end; ++w) {
            before[w] = total;
            const quint32 after = total + quint32(std::popcount(words[w]));
            for (qsizetype slot = 0; slot < mostPerWord; ++slot)
                hint[slot] = quint32(w);
            // The kept members are those whose number is a multiple of hintEvery.
            hint += (after + hintEvery - 1) / hintEvery - (total + hintEvery - 1) / hintEvery;
            total = after;
        }
        used = hint - m_hints.get();
    }
    before[wordCount] = total;
    // Past the end no count is at most a member's number.
    std::fill(before + wordCount + 1, before + m_beforeSize, std::numeric_limits<quint32>::max());
    m_count = total;
    m_hintCount = (m_count + hintEvery - 1) / hintEvery;

    // Listing a member costs a few times what counting a word does; a select by the
    // counts costs more in a sparse set. The pick reads a few hundred members at most.
    m_listed = m_count < 2 * wordCount && m_count <= mostListed;
    if (!m_listed)
        return;
    m_before.reset();
    m_hints.reset();
    m_beforeSize = 0;
    m_hintCount = 0;
    m_positions.resize(size_t(m_count));
    quint32 *out = m_positions.data();
    for (qsizetype w = 0; w < wordCount; ++w) {
        const auto base = quint32(w * SongBits::wordBits);
        for (SongBits::Word word = words[w]; word; word &= word - 1)
            *out++ = base + quint32(std::countr_zero(word));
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
        m_hints.reset(new quint32[size_t(m_hintCount)]);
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
    // branches; further apart (a sparse set), the counts are halved.
    const auto target = quint32(n);
    const auto hint = n / hintEvery;
    qsizetype w = m_hints[size_t(hint)];
    const qsizetype last = hint + 1 < m_hintCount ? qsizetype(m_hints[size_t(hint + 1)]) : m_beforeSize - scanned - 2;
    const quint32 *before = m_before.get();
    if (last - w < scanned) {
        int atMost = 0;
        for (qsizetype i = 1; i <= scanned; ++i)
            atMost += before[w + i] <= target;
        w += atMost;
    } else {
        w = (std::upper_bound(before + w + 1, before + last + 1, target) - before) - 1;
    }
    return w * SongBits::wordBits + selectInOneWord(m_bits->words()[w], int(target - before[w]));
}
