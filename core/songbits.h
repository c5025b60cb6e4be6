#pragma once

#include <QtGlobal>

#include <bit>
#include <memory>
#include <span>
#include <vector>

// A set of song positions (indexes into the library list) as one bit per song. Sets of
// one library combine word by word; a set shorter than another reads as having none of
// the positions past its end. Bits past size() are always clear.
class SongBits
{
public:
    using Word = quint64;
    static constexpr qsizetype wordBits = 64;

    SongBits() = default;
    // size positions, all in the set when filled.
    explicit SongBits(qsizetype size, bool filled = false);

    [[nodiscard]] qsizetype size() const { return m_size; }
    // Positions added by growing are not in the set.
    void resize(qsizetype size);
    // Every position out of the set; the size stays.
    void clear();
    // Every position out of the set, which takes this size: room made when first needed.
    void clearTo(qsizetype size);

    [[nodiscard]] bool test(qsizetype position) const
    {
        return position >= 0 && position < m_size
            && (m_words[size_t(position / wordBits)] >> (position % wordBits)) & 1;
    }
    void set(qsizetype position) { m_words[size_t(position / wordBits)] |= Word(1) << (position % wordBits); }
    void reset(qsizetype position) { m_words[size_t(position / wordBits)] &= ~(Word(1) << (position % wordBits)); }

    // How many positions are in the set.
    [[nodiscard]] qsizetype count() const;
    [[nodiscard]] bool none() const;

    SongBits &operator&=(const SongBits &other);
    SongBits &operator|=(const SongBits &other);
    // Takes other's positions out of the set.
    SongBits &subtract(const SongBits &other);
    // Every position of size() in the set becomes out of it and the other way round.
    void invert();

    // Calls f(position) for each position in the set, in ascending order.
    template<typename F>
    void forEach(F f) const
    {
        for (size_t w = 0; w < m_words.size(); ++w) {
            for (Word word = m_words[w]; word; word &= word - 1)
                f(qsizetype(w) * wordBits + std::countr_zero(word));
        }
    }

    // The positions in the set, ascending.
    [[nodiscard]] std::vector<quint32> positions() const;

    // Calls f(w, word) for each w from `from` below `to`, word being the union of word w of
    // the lists (0 with none): one pass however many lists, without branches for up to four.
    template<typename F>
    static void forEachUnion(std::span<const Word *const> lists, qsizetype from, qsizetype to, F f)
    {
        const Word *const *l = lists.data();
        switch (lists.size()) {
        case 0:
            for (qsizetype w = from; w < to; ++w)
                f(w, Word(0));
            return;
        case 1:
            for (qsizetype w = from; w < to; ++w)
                f(w, l[0][w]);
            return;
        case 2:
            for (qsizetype w = from; w < to; ++w)
                f(w, l[0][w] | l[1][w]);
            return;
        case 3:
            for (qsizetype w = from; w < to; ++w)
                f(w, l[0][w] | l[1][w] | l[2][w]);
            return;
        case 4:
            for (qsizetype w = from; w < to; ++w)
                f(w, l[0][w] | l[1][w] | l[2][w] | l[3][w]);
            return;
        default:
            for (qsizetype w = from; w < to; ++w) {
                Word word = l[0][w] | l[1][w] | l[2][w] | l[3][w];
                for (size_t d = 4; d < lists.size(); ++d)
                    word |= l[d][w];
                f(w, word);
            }
        }
    }

    [[nodiscard]] qsizetype wordCount() const { return qsizetype(m_words.size()); }
    [[nodiscard]] const Word *words() const { return m_words.data(); }
    // Writing a bit past size() breaks the set.
    [[nodiscard]] Word *words() { return m_words.data(); }

    [[nodiscard]] size_t memoryUsage() const { return m_words.capacity() * sizeof(Word); }

    friend bool operator==(const SongBits &, const SongBits &) = default;

private:
    void clearTail();

    std::vector<Word> m_words;
    qsizetype m_size = 0;
};

// Finds the n-th position of a set in a number of steps that does not grow with the
// position. Made for one unchanging set, which must outlive it; building it reads every
// word once, as count() does, and gives the count besides. A set of a few members is read
// again to keep their positions in order, found by n at once; a fuller one keeps its
// count of members before each word and, for every 64th member, the word that holds it,
// so that a select compares a few counts side by side and then looks inside one word.
class SongBitsRank
{
public:
    SongBitsRank() = default;
    explicit SongBitsRank(const SongBits &bits);
    SongBitsRank(const SongBitsRank &other);
    SongBitsRank &operator=(const SongBitsRank &other);
    SongBitsRank(SongBitsRank &&other) noexcept = default;
    SongBitsRank &operator=(SongBitsRank &&other) noexcept = default;
    ~SongBitsRank() = default;

    [[nodiscard]] const SongBits &bits() const { return *m_bits; }
    [[nodiscard]] qsizetype count() const { return m_count; }
    // The position of the n-th member (from 0); n must be below count().
    [[nodiscard]] qsizetype select(qsizetype n) const
    {
        return m_listed ? qsizetype(m_positions[size_t(n)]) : selectByWords(n);
    }

    [[nodiscard]] size_t memoryUsage() const
    {
        return (m_positions.capacity() + size_t(m_beforeSize + m_hintCount)) * sizeof(quint32);
    }

    // The position in word of its k-th member (from 0); k must be below its count.
    [[nodiscard]] static int selectInWord(SongBits::Word word, int k);

private:
    [[nodiscard]] qsizetype selectByWords(qsizetype n) const;

    // Every this many members the word holding one is kept (a word holds one at most):
    // with two members a word or more, the next kept word is at most as many words on as
    // are compared at once.
    static constexpr qsizetype hintEvery = SongBits::wordBits;
    // Counts compared at once, past the end of the words too.
    static constexpr qsizetype scanned = 32;
    // Up to this many members are listed.
    static constexpr qsizetype mostListed = 2048;

    const SongBits *m_bits = nullptr;
    qsizetype m_count = 0;
    bool m_listed = false;
    // The positions of a sparse set, ascending.
    std::vector<quint32> m_positions;
    // Of a fuller set: members in the words before each word, the total at the end and
    // then `scanned` counts no member reaches; the word holding member 0, member 64 …
    // Left uninitialised while made: a set of a million songs has 15,625 words.
    std::unique_ptr<quint32[]> m_before;
    qsizetype m_beforeSize = 0;
    std::unique_ptr<quint32[]> m_hints;
    qsizetype m_hintCount = 0;
};
