#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What a discovery looks for: how familiar and how popular the songs may be, how close
// to the seed's year, how many, and the least stars of a song from the library.
struct DiscoverOptions
{
    enum class Familiarity { library, familiar, mix, fresh };
    enum class Popularity { hits, balanced, deep };

    Familiarity familiarity = Familiarity::mix;
    Popularity popularity = Popularity::balanced;
    std::optional<int> eraYears; // none: no era rule
    int length = 25;
    std::optional<int> minStars; // none, 0 or less: no minimum

    friend bool operator==(const DiscoverOptions &, const DiscoverOptions &) = default;

    // The stored form: "familiarity" and "popularity" as raw values, "length", and
    // "eraYears" and "minStars" only when set.
    [[nodiscard]] QByteArray toJson() const;
    // Nothing when a required key is missing, a value has the wrong type or a raw value
    // is unknown; "eraYears" and "minStars" may be absent or null.
    [[nodiscard]] static std::optional<DiscoverOptions> fromJson(const QByteArray &json);

    // The popularity the score aims at: 1.0, 0.65, 0.35.
    [[nodiscard]] static double target(Popularity popularity);
};

// Raw values: "library", "known", "mix", "new"; "hits", "balanced", "deep".
[[nodiscard]] QString toRaw(DiscoverOptions::Familiarity familiarity);
[[nodiscard]] QString toRaw(DiscoverOptions::Popularity popularity);
[[nodiscard]] std::optional<DiscoverOptions::Familiarity> familiarityFromRaw(const QString &raw);
[[nodiscard]] std::optional<DiscoverOptions::Popularity> popularityFromRaw(const QString &raw);
[[nodiscard]] const QList<DiscoverOptions::Familiarity> &allFamiliarities();
[[nodiscard]] const QList<DiscoverOptions::Popularity> &allPopularities();
