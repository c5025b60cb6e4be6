#include "appmodel.h"

QCoro::Task<> AppModel::pickUpMusicChanges(bool songChanged) { Q_UNUSED(songChanged) co_return; }
