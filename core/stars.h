#pragma once

#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>

// The five-star scale. Music stores a rating as 0...100; raw values are the stored form.
enum class Stars : int {
    unrated = 0,
    one = 1,
    two = 2,
    three = 3,
    four = 4,
    five = 5,
};

// Every case in order, unrated first.
inline constexpr std::array<Stars, 6> allStars{Stars::unrated, Stars::one,  Stars::two,
                                               Stars::three,   Stars::four, Stars::five};

[[nodiscard]] constexpr int toRaw(Stars stars) { return static_cast<int>(stars); }

// 0...5 give a case; anything else gives nothing.
[[nodiscard]] std::optional<Stars> starsFromRaw(qint64 raw);

// The one rule from a Music rating to stars: unrated when the rating is 0 or less or
// computed; otherwise rating / 20 rounded half away from zero, clamped to one...five.
[[nodiscard]] Stars starsFromRating(qint64 rating, bool computed);

// The Music rating written for a star value: raw value x 20.
[[nodiscard]] constexpr qint64 toRating(Stars stars) { return qint64(toRaw(stars)) * 20; }

// Coded form: a JSON number holding the raw value.
[[nodiscard]] QJsonValue starsToJson(Stars stars);
[[nodiscard]] std::optional<Stars> starsFromJson(const QJsonValue &value);

// As the key of a JSON object: the raw value as decimal text, "0" to "5".
[[nodiscard]] QString starsToKey(Stars stars);
[[nodiscard]] std::optional<Stars> starsFromKey(const QString &key);

[[nodiscard]] inline size_t qHash(Stars stars, size_t seed = 0) noexcept
{
    return ::qHash(toRaw(stars), seed);
}
