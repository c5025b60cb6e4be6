#include "appmodel.h"

QCoro::Task<SoundCheck> AppModel::fixSound() { co_return SoundCheck{}; }
void AppModel::fixSoundNow() { }
