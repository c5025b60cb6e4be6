#include "appmodel.h"

void AppModel::cycleFilter(const NameKey &name) { Q_UNUSED(name) }
void AppModel::cycleFilter(Stars stars) { Q_UNUSED(stars) }
void AppModel::selectAllGenres() { }
void AppModel::unselectAllGenres() { }
void AppModel::invertGenres() { }
int AppModel::songsWithoutVibeCount() const { return 0; }
QList<PaletteName> AppModel::listedGenres() const { return {}; }
void AppModel::cycleFilterStars(int stars) { Q_UNUSED(stars) }
void AppModel::cycleFilterFavorite() { }
void AppModel::cycleFilterDisliked() { }
void AppModel::cycleFilterNone(const QString &section) { Q_UNUSED(section) }
void AppModel::setReleasedRange(int lower, int upper) { Q_UNUSED(lower) Q_UNUSED(upper) }
void AppModel::setAddedRange(int lower, int upper) { Q_UNUSED(lower) Q_UNUSED(upper) }
void AppModel::setIncludeNoYear(bool on) { Q_UNUSED(on) }
void AppModel::setOnlyNoYear(bool on) { Q_UNUSED(on) }
void AppModel::setUseOriginalYear(bool on) { Q_UNUSED(on) }
void AppModel::setRatingSource(const QString &source) { Q_UNUSED(source) }
void AppModel::clearFilter() { }
