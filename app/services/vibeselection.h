#pragma once

#include "namekey.h"
#include "track.h"
#include "vibelookupstore.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>

#include <optional>
#include <utility>

class LibraryEntries;

// The song choice of a batch of look-ups, and the ordered candidates it gives.
struct VibeSelection
{
    enum class Newness { any, releasedLastTwoYears, addedLast90Days, addedLastYear };
    enum class MinRating { any, threeStars, fourStars, fiveStars };

    Newness newness = Newness::any;
    MinRating rating = MinRating::threeStars;
    bool withoutVibe = true;
    bool skipLookedUp = true;

    // The kept songs: newest release first (not in the two date-added modes), then latest
    // added, then highest raw rating, then ID.
    [[nodiscard]] QList<Track> songs(const QList<std::pair<Track, QSet<NameKey>>> &library,
                                     const VibeLookupStore &store, const QDateTime &now) const;
    // The same over the library's entries (the playable ones), `vibeKeys` the palette's
    // vibes: only the songs kept are copied, so a pass costs little while the library
    // changes in a burst.
    [[nodiscard]] QList<Track> songs(const LibraryEntries &library, const QSet<NameKey> &vibeKeys,
                                     const VibeLookupStore &store, const QDateTime &now) const;

    // {"newness", "rating", "withoutVibe", "skipLookedUp"}, all required when read.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<VibeSelection> fromJson(const QJsonObject &object);
    friend bool operator==(const VibeSelection &, const VibeSelection &) = default;
};

[[nodiscard]] QString toRaw(VibeSelection::Newness newness);
[[nodiscard]] QString toRaw(VibeSelection::MinRating rating);
[[nodiscard]] std::optional<VibeSelection::Newness> newnessFromRaw(const QString &raw);
[[nodiscard]] std::optional<VibeSelection::MinRating> minRatingFromRaw(const QString &raw);
