#pragma once

#include "featureid.h"
#include "filterstate.h"

#include <QList>
#include <QString>

#include <optional>

// The dashboard's groups of features; the raw value is the group's title.
enum class FeatureGroup { playQueue, rateTag, discover, library, windowTools };
inline constexpr int featureGroupCount = int(FeatureGroup::windowTools) + 1;

// The account key a feature needs; the raw value is how the dashboard's badge names it.
enum class FeatureNeed { lastFM, claude };

[[nodiscard]] QString toRaw(FeatureGroup group);
[[nodiscard]] std::optional<FeatureGroup> featureGroupFromRaw(QStringView raw);
[[nodiscard]] QString toRaw(FeatureNeed need);
[[nodiscard]] std::optional<FeatureNeed> featureNeedFromRaw(QStringView raw);

// One entry of the catalogue of counted features.
struct Feature
{
    FeatureID id;
    FeatureGroup group;
    QString name;
    QString pitch; // one sentence: what the feature does
    QString icon; // symbol name
    QString helpTopic; // the Help topic that explains it
    std::optional<QString> helpHeading; // the heading within that topic; none: the whole topic
    std::optional<FeatureNeed> need;

    friend bool operator==(const Feature &, const Feature &) = default;
};

// The fixed vocabulary of the 39 counted features, and which of them a change of the
// What-to-play selection used.
namespace FeatureCatalog {

// The 39 features in FeatureID order; the groups follow one another in group order.
[[nodiscard]] const QList<Feature> &all();
[[nodiscard]] std::optional<Feature> feature(FeatureID id);
// A group's features in catalogue order.
[[nodiscard]] QList<Feature> features(FeatureGroup group);

// Exclude entries of the names, star ratings and no-name rules, plus favourite and dislike
// each counting one when excluded.
[[nodiscard]] qint64 redPillCount(const FilterState &filter);

// whatToPlay when names, star ratings, favourite, dislike or the no-name rules differ;
// redPills when the new selection has more red pills than the old; yearFilter when a year
// setting differs; whoseData when the rating source differs (absent counting as mine). In
// that order, each at most once.
[[nodiscard]] QList<FeatureID> featuresUsed(const FilterState &from, const FilterState &to);

} // namespace FeatureCatalog
