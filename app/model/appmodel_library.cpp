#include "appmodel.h"

QCoro::Task<> AppModel::loadLibrary() { co_return; }
FilterEngine::CrowdStars AppModel::crowdStarMap() const { return {}; }
FilterEngine::CrowdNames AppModel::crowdNameSets() const { return {}; }
void AppModel::insertTrack(const Track &track) { Q_UNUSED(track) }
FilterEngine::OriginalYears AppModel::originalYears() const { return {}; }
void AppModel::handOriginalYearsToEngine() { }
