#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The features whose use is counted, in the order of the feature catalogue. The raw value
// of a case is its name, which is also the feature's key in the usage log and its file.
enum class FeatureID {
    whatToPlay, redPills, yearFilter, whoseData, playNow, playNext, removeUpNext, reshuffle,
    search, reviewLists, starRating, songTags, favouriteDislike, undo, songInfo, albumInfo,
    share, guruDiscover, discoverFromThis, steerGuru, guruPlaylist, addToLibrary, crowdOne,
    crowdBatch, reviewCrowd, adoptGenre, vibesBatch, vibesAsPlay, acceptVibes, originalYears,
    editNames, backUp, rescan, unavailable, deleteOneStar, miniPlayer, foldColumn, fixSound,
    macVolume,
};

inline constexpr int featureIDCount = int(FeatureID::macVolume) + 1;

[[nodiscard]] QString toRaw(FeatureID feature);
// Exactly the 39 case names; anything else is nothing.
[[nodiscard]] std::optional<FeatureID> featureIDFromRaw(QStringView raw);
