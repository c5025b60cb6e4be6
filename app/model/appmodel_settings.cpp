#include "appmodel.h"

QJsonObject AppModel::Settings::toJson() const { return {}; }
std::optional<AppModel::Settings> AppModel::Settings::fromJson(const QJsonObject &object) { Q_UNUSED(object) return std::nullopt; }
void AppModel::scheduleSettingsSave() { }
QCoro::Task<> AppModel::settingsSaveBody(TaskHandle task) { Q_UNUSED(task) co_return; }
void AppModel::writeSettings(const Settings &settings) { Q_UNUSED(settings) }
std::optional<AppModel::Settings> AppModel::readSettings() { return std::nullopt; }
QString AppModel::settingsPath() { return {}; }
void AppModel::setFilter(const FilterState &filter) { Q_UNUSED(filter) }
void AppModel::modifyFilter(const std::function<void(FilterState &)> &change) { Q_UNUSED(change) }
void AppModel::setOrder(PlayOrder order) { Q_UNUSED(order) }
void AppModel::setShown(const QList<NameKey> &shown) { Q_UNUSED(shown) }
void AppModel::filterChanged(const FilterState &from) { Q_UNUSED(from) }
void AppModel::recountYears() { }
