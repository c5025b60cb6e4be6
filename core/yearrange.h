#pragma once

// A closed range of years, both bounds included; lower is never above upper.
struct YearRange
{
    int lower = 0;
    int upper = 0;

    [[nodiscard]] constexpr bool contains(int year) const { return lower <= year && year <= upper; }

    friend bool operator==(const YearRange &, const YearRange &) = default;
};
