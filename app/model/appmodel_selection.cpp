#include "appmodel.h"

void AppModel::setSelectedID(const std::optional<QString> &id) { Q_UNUSED(id) }
void AppModel::selectionChanged(const std::optional<QString> &previous) { Q_UNUSED(previous) }
void AppModel::refreshShownSong() { }
void AppModel::emitDerivedChanges() { }
