#pragma once

#include "featureusage.h"
#include "filterstate.h"

#include <QList>

// Which counted features a change of the What-to-play selection used.
namespace FeatureCatalog {

// whatToPlay when names, star ratings, favourite, dislike or the no-name rules differ;
// redPills when the new selection has more refusals (exclude entries, favourite and
// dislike each counting one) than the old; yearFilter when a year setting differs;
// whoseData when the rating source differs (absent counting as mine). In that order.
[[nodiscard]] QList<FeatureID> featuresUsed(const FilterState &from, const FilterState &to);

} // namespace FeatureCatalog
