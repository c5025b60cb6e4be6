#pragma once

#include <QJsonValue>

#include <optional>

// What a library song must share with a seed to be a Guru match.
struct GuruOptions
{
    bool genre = true;      // share a name of the seed's genre group
    bool vibe = true;       // share a name of the seed's vibe group
    bool origin = false;    // share a name of the seed's origin group
    bool era = false;       // lie within eraYears of the seed's year
    int eraYears = 5;       // on either side of the seed's year
    int minStars = 0;       // 0 or less: no minimum
    bool includeSameArtist = false;

    friend bool operator==(const GuruOptions &, const GuruOptions &) = default;

    // One object with all seven keys in declaration order.
    [[nodiscard]] QJsonValue toJson() const;
    // Lenient key by key: a missing, null or mistyped key takes its default. Nothing only
    // when the value is not an object.
    [[nodiscard]] static std::optional<GuruOptions> fromJson(const QJsonValue &value);
};
