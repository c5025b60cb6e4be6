#pragma once

#include "positionset.h"
#include "songbits.h"
#include "yearrange.h"

#include <climits>
#include <map>
#include <vector>

// The songs of each year, and of each decade, as position sets, so that the songs of a
// range of years are the union of the decades it covers whole and of the years at its
// ends (or, when that is smaller, everything else taken away): a few set operations,
// however many songs the range holds. Songs without a year are in no set.
class YearSets
{
public:
    YearSets() = default;
    // From the year of every song, where `has` holds the songs that have one.
    YearSets(const std::vector<qint32> &years, const SongBits &has);

    void insert(quint32 p, int year, qsizetype size);
    void erase(quint32 p, int year);
    // The library grew.
    void resize(qsizetype size);

    // Keeps in result the songs with a year in the range, and the songs without a year
    // (those not in `has`) too when includeWithout. The spare set, of the library's size,
    // is used as room.
    void keep(SongBits &result, const YearRange &range, const SongBits &has, bool includeWithout,
              SongBits &spare) const;

    // Whether the songs of the range are best read as the union of the range's own sets,
    // rather than as the songs with a year less those of the other years.
    [[nodiscard]] bool readsInside(const YearRange &range) const;
    // The sets whose union is the songs with a year in the range.
    [[nodiscard]] std::vector<const PositionSet *> setsInside(const YearRange &range) const;

    [[nodiscard]] size_t memoryUsage() const;

private:
    static int decadeOf(int year) { return year >= 0 ? year / 10 : -((-(year + 1)) / 10) - 1; }

    // Calls f(set) for the sets that make up the years in the range (inside) or the
    // years with songs outside it (not inside).
    template<typename F>
    void forEachSet(const YearRange &range, bool inside, F f) const;

    std::map<int, PositionSet> m_years;
    std::map<int, PositionSet> m_decades;
    qsizetype m_size = 0;
};
