#pragma once

#include "namekey.h"
#include "ratingsource.h"
#include "stars.h"
#include "tristate.h"
#include "yearrange.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

struct Track;

// The user's "What to play" choice as one value. An item that is off has no entry in
// names, ratings or none. Optional fields that are absent read as their defaults (mine,
// false, off) but are not equal to those defaults: equality compares what is stored.
struct FilterState
{
    // Genre, vibe and origin names a song must have or must not have.
    QHash<NameKey, TriState> names;
    // Star values (unrated included) that are wanted or refused.
    QMap<Stars, TriState> ratings;
    // Release years that pass; absent: any.
    std::optional<YearRange> released;
    // While a release range is set, songs without a year pass too.
    bool includeNoYear = true;
    // Calendar years in which the song was added to the library; absent: any.
    std::optional<YearRange> added;
    // Absent reads as mine.
    std::optional<RatingSource> ratingSource;
    // Only songs without a year pass. Absent reads as false.
    std::optional<bool> onlyNoYear;
    // A known original release year stands in for the song's own. Absent reads as false.
    std::optional<bool> useOriginalYear;
    // include: only favourites; exclude: no favourites.
    std::optional<TriState> favorite;
    // include: only disliked songs; exclude: no disliked songs.
    std::optional<TriState> disliked;
    // Keyed by section name ("Genre", "Vibe", "Origin"): include makes having no name of
    // the section one of its wanted choices; exclude leaves out songs without one.
    std::optional<QMap<QString, TriState>> none;

    friend bool operator==(const FilterState &, const FilterState &) = default;

    [[nodiscard]] RatingSource effectiveRatingSource() const
    {
        return ratingSource.value_or(RatingSource::mine);
    }

    // Nothing that narrows the selection is set (rating source, includeNoYear and
    // useOriginalYear are not looked at).
    [[nodiscard]] bool isCleared() const;

    // Each steps its entry: off -> include -> exclude -> off (the entry is removed).
    void cycle(const NameKey &name);
    void cycle(Stars stars);
    // As cycle(), on none; an empty map after the step makes none absent.
    void cycleNone(const QString &section);
    // Step favorite or disliked the same way and return the new value.
    std::optional<TriState> cycleFavorite();
    std::optional<TriState> cycleDisliked();

    // Swaps include and exclude for every given key that has an entry; a key given twice
    // is swapped twice.
    void invertNames(const QList<NameKey> &keys);

    // The favourite and dislike rule alone.
    [[nodiscard]] bool matchesFavoriteAndDislike(const Track &track) const;

    // Stored form, as kept in settings.json and the saved queue session: "names",
    // "ratings" and "includeNoYear" always, the optional keys only when set.
    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when a required key is missing, a value has the wrong type, a raw value or
    // a "ratings" key is unknown, or a range is reversed. A missing or null optional key
    // reads as absent. Name keys are taken exactly as stored.
    [[nodiscard]] static std::optional<FilterState> fromJson(const QJsonObject &object);
};
