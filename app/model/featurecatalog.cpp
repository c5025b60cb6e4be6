#include "featurecatalog.h"

namespace {

int redPills(const FilterState &filter)
{
    int count = 0;
    for (const TriState value : filter.names)
        count += value == TriState::exclude;
    for (const TriState value : filter.ratings)
        count += value == TriState::exclude;
    if (filter.none) {
        for (const TriState value : *filter.none)
            count += value == TriState::exclude;
    }
    count += filter.favorite == TriState::exclude;
    count += filter.disliked == TriState::exclude;
    return count;
}

} // namespace

QList<FeatureID> FeatureCatalog::featuresUsed(const FilterState &from, const FilterState &to)
{
    QList<FeatureID> used;
    if (from.names != to.names || from.ratings != to.ratings || from.favorite != to.favorite
        || from.disliked != to.disliked || from.none != to.none)
        used.append(FeatureID::whatToPlay);
    if (redPills(to) > redPills(from))
        used.append(FeatureID::redPills);
    if (from.released != to.released || from.added != to.added || from.onlyNoYear != to.onlyNoYear
        || from.useOriginalYear != to.useOriginalYear || from.includeNoYear != to.includeNoYear)
        used.append(FeatureID::yearFilter);
    if (from.effectiveRatingSource() != to.effectiveRatingSource())
        used.append(FeatureID::whoseData);
    return used;
}
