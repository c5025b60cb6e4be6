#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The features whose use is counted, in the order of the feature catalogue. The raw value
// of a case is its name, which is also the feature's key in the usage log.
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
[[nodiscard]] std::optional<FeatureID> featureIDFromRaw(QStringView raw);

// The one process-wide counter of feature uses; main thread only.
//
// For now it only counts in memory for the life of the process: the usage log with its
// days, the tracking preference and the delayed write of feature-usage.json belong to the
// feature dashboard and are not here yet. Nothing is saved.
class FeatureUsage
{
public:
    [[nodiscard]] static FeatureUsage &shared();

    // Counts one use. Never fails.
    void record(FeatureID feature);
    // Uses counted since the process started.
    [[nodiscard]] int uses(FeatureID feature) const { return m_uses[std::size_t(feature)]; }

private:
    FeatureUsage() = default;
    std::array<int, featureIDCount> m_uses{};
};
