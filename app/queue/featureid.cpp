/*
 * Converts features to their names and back through one array indexed by the enum's value, so the
 * names must stand in case order: reshuffle is 7 and finds the eighth name.
 */
#include "featureid.h"

#include <array>

namespace {

// Raw values in case order.
constexpr std::array<const char16_t *, featureIDCount> rawNames = {
    u"whatToPlay", u"redPills", u"yearFilter", u"whoseData", u"playNow", u"playNext",
    u"removeUpNext", u"reshuffle", u"search", u"reviewLists", u"starRating", u"songTags",
    u"favouriteDislike", u"undo", u"songInfo", u"albumInfo", u"share", u"guruDiscover",
    u"discoverFromThis", u"steerGuru", u"guruPlaylist", u"addToLibrary", u"crowdOne",
    u"crowdBatch", u"reviewCrowd", u"adoptGenre", u"vibesBatch", u"vibesAsPlay",
    u"acceptVibes", u"originalYears", u"editNames", u"backUp", u"rescan", u"unavailable",
    u"deleteOneStar", u"miniPlayer", u"foldColumn", u"fixSound", u"macVolume",
};

} // namespace

QString toRaw(FeatureID feature)
{
    // The index is not checked, so the value must be a declared case.
    return QString::fromUtf16(rawNames[std::size_t(feature)]);
}

std::optional<FeatureID> featureIDFromRaw(QStringView raw)
{
    for (std::size_t i = 0; i < rawNames.size(); ++i) {
        // The match is exact and case-sensitive; the index found is the enum value.
        if (raw == QStringView(rawNames[i]))
            return FeatureID(i);
    }
    return std::nullopt;
}
