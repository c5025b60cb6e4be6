#include "appmodel.h"

QCoro::Task<> AppModel::start() { co_return; }
void AppModel::restoreSessionAndWatch() { }
void AppModel::saveSessionIfChanged() { }
QCoro::Task<> AppModel::sessionSaveLoop() { co_return; }
QCoro::Task<> AppModel::positionLoop() { co_return; }
void AppModel::startApp() { }
void AppModel::retryLoad() { }
void AppModel::applicationBecameActive() { }
void AppModel::applicationWillTerminate() { }
