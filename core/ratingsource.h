#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Whose stars and names count when matching songs. `discover` is stored as "crowd".
enum class RatingSource {
    mine,
    discover,
    both,
};

// Every case, in the order the What-to-play panel shows them.
inline constexpr std::array<RatingSource, 3> allRatingSources{
    RatingSource::mine, RatingSource::discover, RatingSource::both};

// "mine", "crowd" or "both".
[[nodiscard]] QString toRaw(RatingSource source);
[[nodiscard]] std::optional<RatingSource> ratingSourceFromRaw(QStringView raw);

// The short name of the choice ("Mine", "Crowd", "Both").
[[nodiscard]] QString label(RatingSource source);
// What the choice does, one sentence or two.
[[nodiscard]] QString help(RatingSource source);
