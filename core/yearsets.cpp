/*
 * Keeps the positions of songs by year and by decade, and narrows a song selection to a range of
 * years. Each song with a year sits in one set of both maps, so a query can take whole decades at
 * once and go down to single years only at the edges of the range. keep() reads either the sets
 * inside the range or those outside it, whichever costs less.
 */
#include "yearsets.h"

#include <unordered_map>

YearSets::YearSets(const std::vector<qint32> &years, const SongBits &has) : m_size(has.size())
{
    std::unordered_map<int, std::vector<quint32>> byYear;
    std::unordered_map<int, std::vector<quint32>> byDecade;
    int lastYear = 0;
    std::vector<quint32> *yearList = nullptr;
    std::vector<quint32> *decadeList = nullptr;
    has.forEach([&](qsizetype position) {
        const int year = years[size_t(position)];
        // Runs of songs with the same year reuse the last two lists and skip the lookups. The
        // pointers stay valid as the maps grow, since unordered_map does not move its elements.
        // The null test covers a first song whose year equals the initial 0.
        if (!yearList || year != lastYear) {
            yearList = &byYear[year];
            decadeList = &byDecade[decadeOf(year)];
            lastYear = year;
        }
        yearList->push_back(quint32(position));
        decadeList->push_back(quint32(position));
    });
    for (auto &[year, positions] : byYear)
        m_years.emplace(year, PositionSet::fromSorted(std::move(positions), m_size));
    for (auto &[decade, positions] : byDecade)
        m_decades.emplace(decade, PositionSet::fromSorted(std::move(positions), m_size));
}

void YearSets::insert(quint32 p, int year, qsizetype size)
{
    m_years[year].insert(p, size);
    m_decades[decadeOf(year)].insert(p, size);
}

// Needs the year the song was inserted under. Sets left empty stay in the maps, so readers skip
// them.
void YearSets::erase(quint32 p, int year)
{
    if (const auto it = m_years.find(year); it != m_years.end())
        it->second.erase(p);
    if (const auto it = m_decades.find(decadeOf(year)); it != m_decades.end())
        it->second.erase(p);
}

void YearSets::resize(qsizetype size)
{
    m_size = size;
    for (auto *sets : {&m_years, &m_decades}) {
        for (auto &[key, set] : *sets)
            set.resize(size);
    }
}

// For 1985 to 2003 and inside, decade 198 gives its years from 1985, decade 199 is passed whole,
// and decade 200 gives its years up to 2003.
template<typename F>
void YearSets::forEachSet(const YearRange &range, bool inside, F f) const
{
    for (const auto &[decade, set] : m_decades) {
        if (set.isEmpty())
            continue;
        // The decade's first and last year, without overflow at the ends of int.
        const qint64 first = qint64(decade) * 10;
        const qint64 last = first + 9;
        const bool whole = range.lower <= first && last <= range.upper;
        const bool none = last < range.lower || range.upper < first;
        if (whole || none) {
            if (whole == inside)
                f(set);
            continue;
        }
        // The lowest decade can begin below INT_MIN, so its start is clamped before it is narrowed
        // to int.
        for (auto it = m_years.lower_bound(int(std::max<qint64>(first, INT_MIN)));
             it != m_years.end() && it->first <= last; ++it) {
            if (range.contains(it->first) == inside && !it->second.isEmpty())
                f(it->second);
        }
    }
}

// For a wide range the songs outside it are often fewer; a tie goes to the inside.
bool YearSets::readsInside(const YearRange &range) const
{
    // A dense set costs a pass over its words, a sparse one a step per song.
    const qsizetype words = (m_size + SongBits::wordBits - 1) / SongBits::wordBits;
    qsizetype insideCost = 0;
    qsizetype outsideCost = 0;
    for (const bool inside : {true, false}) {
        forEachSet(range, inside, [&](const PositionSet &set) {
            (inside ? insideCost : outsideCost) += set.isDense() ? words : set.count();
        });
    }
    return insideCost <= outsideCost;
}

// The pointers refer to sets owned by this object.
std::vector<const PositionSet *> YearSets::setsInside(const YearRange &range) const
{
    std::vector<const PositionSet *> sets;
    sets.reserve(8);
    forEachSet(range, true, [&](const PositionSet &set) { sets.push_back(&set); });
    return sets;
}

void YearSets::keep(SongBits &result, const YearRange &range, const SongBits &has, bool includeWithout,
                    SongBits &spare) const
{
    const bool byInside = readsInside(range);
    if (byInside && !includeWithout) {
        // The common case, a range of years: the union of its sets.
        PositionSet::keepUnion(result, setsInside(range), spare);
        return;
    }
    std::vector<const PositionSet *> sets;
    forEachSet(range, byInside, [&](const PositionSet &set) { sets.push_back(&set); });
    const std::vector<const SongBits::Word *> lists = PositionSet::wordsOfUnion(sets, has.size(), spare);
    SongBits::Word *out = result.words();
    const SongBits::Word *with = has.words();
    const SongBits::Word withoutMask = includeWithout ? ~SongBits::Word(0) : 0;
    const qsizetype shared = std::min(result.wordCount(), has.wordCount());
    SongBits::forEachUnion(lists, 0, shared, [&](qsizetype w, SongBits::Word in) {
        // When the outside was read, the range is what remains of the songs with a year: with 0111
        // and outside 0001 leave 0110. If songs without a year are wanted, the mask adds 1000.
        const SongBits::Word inRange = byInside ? in : with[w] & ~in;
        out[w] &= inRange | (withoutMask & ~with[w]);
    });
}

size_t YearSets::memoryUsage() const
{
    size_t total = 0;
    for (const auto *sets : {&m_years, &m_decades}) {
        for (const auto &[key, set] : *sets)
            total += set.memoryUsage() + 64;
    }
    return total;
}
