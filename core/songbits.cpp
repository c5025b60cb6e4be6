#include "songbits.h"

#include <algorithm>

namespace {

qsizetype wordsFor(qsizetype size)
{
    return (size + SongBits::wordBits - 1) / SongBits::wordBits;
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

SongBitsRank::SongBitsRank(const SongBits &bits) : m_bits(&bits), m_count(bits.count())
{
    const SongBits::Word *words = bits.words();
    const auto wordCount = bits.wordCount();
    m_listed = m_count <= listedPerWord * wordCount;
    if (m_listed) {
        m_positions.resize(size_t(m_count));
        quint32 *out = m_positions.data();
        for (qsizetype w = 0; w < wordCount; ++w) {
            const auto base = quint32(w * SongBits::wordBits);
            for (SongBits::Word word = words[w]; word; word &= word - 1)
                *out++ = base + quint32(std::countr_zero(word));
        }
        return;
    }
    m_before.resize(size_t(wordCount) + 1);
    quint32 total = 0;
    for (qsizetype w = 0; w < wordCount; ++w) {
        m_before[size_t(w)] = total;
        total += quint32(std::popcount(words[w]));
    }
    m_before.back() = total;
}

qsizetype SongBitsRank::selectByWords(qsizetype n) const
{
    // The last word with fewer than n + 1 members before it holds the member. Members
    // spread fairly evenly put it near its share of the words: the search starts there
    // and widens its steps until it has the word between two bounds.
    const auto target = quint32(n);
    const auto words = qsizetype(m_before.size()) - 1;
    auto guess = qsizetype(double(n) / double(count()) * double(words));
    guess = std::clamp<qsizetype>(guess, 0, words - 1);
    qsizetype low = 0;     // m_before[low] <= target
    qsizetype high = words; // m_before[high] > target, or the end
    if (m_before[size_t(guess)] <= target) {
        low = guess;
        for (qsizetype step = 1; low + step < words; step *= 2) {
            if (m_before[size_t(low + step)] > target) {
                high = low + step;
                break;
            }
            low += step;
        }
    } else {
        high = guess;
        for (qsizetype step = 1;; step *= 2) {
            if (high - step <= 0) {
                low = 0;
                break;
            }
            if (m_before[size_t(high - step)] <= target) {
                low = high - step;
                break;
            }
            high -= step;
        }
    }
    const auto after = std::upper_bound(m_before.cbegin() + low, m_before.cbegin() + high, target);
    const qsizetype w = (after - m_before.cbegin()) - 1;
    SongBits::Word word = m_bits->words()[w];
    auto skip = int(n - qsizetype(m_before[size_t(w)]));
    // Halves, then bytes, then bits: at most a few steps whatever the word holds.
    int base = 0;
    for (const int width : {32, 16, 8}) {
        const SongBits::Word low = word & ((SongBits::Word(1) << width) - 1);
        const int inLow = std::popcount(low);
        if (skip >= inLow) {
            skip -= inLow;
            word >>= width;
            base += width;
        } else {
            word = low;
        }
    }
    for (; skip > 0; --skip)
        word &= word - 1;
    return w * SongBits::wordBits + base + std::countr_zero(word);
}
