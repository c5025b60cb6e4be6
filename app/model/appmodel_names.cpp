#include "appmodel.h"

void AppModel::rebuildPalette() { }
QString AppModel::displayName(const NameKey &key) const { return m_displayName.value(key, key.rawValue()); }
QList<PaletteName> AppModel::names(const QString &section) const { Q_UNUSED(section) return {}; }
QList<NameKey> AppModel::shownNames(const QString &section) const { Q_UNUSED(section) return {}; }
void AppModel::setShown(const NameKey &key, bool on) { Q_UNUSED(key) Q_UNUSED(on) }
void AppModel::replaceShown(const QString &section, const QList<NameKey> &keys) { Q_UNUSED(section) Q_UNUSED(keys) }
void AppModel::setSortMode(SortOrder mode, const QString &section) { Q_UNUSED(mode) Q_UNUSED(section) }
void AppModel::sortShown(const QString &section, SortOrder mode) { Q_UNUSED(mode) Q_UNUSED(section) }
void AppModel::restoreCustomOrder(const QString &section) { Q_UNUSED(section) }
void AppModel::moveShown(const QString &section, const QSet<int> &fromOffsets, int toOffset) { Q_UNUSED(section) Q_UNUSED(fromOffsets) Q_UNUSED(toOffset) }
bool AppModel::sortsBefore(const PaletteName &a, const PaletteName &b, const QString &section) const { Q_UNUSED(a) Q_UNUSED(b) Q_UNUSED(section) return false; }
QMap<QString, AppModel::SortOrder> AppModel::loadSortModes() { return {}; }
QList<PaletteName> AppModel::visibleNames() const { return {}; }
QList<std::pair<QString, QList<PaletteName>>> AppModel::sectionedNames(const QList<PaletteName> &extra) const { Q_UNUSED(extra) return {}; }
QList<PaletteName> AppModel::songPaletteNames() const { return {}; }
AppModel::AddNameOutcome AppModel::addName(const QString &name, const QString &section) { Q_UNUSED(name) Q_UNUSED(section) return {}; }
bool AppModel::isUserDefined(const NameKey &key) const { Q_UNUSED(key) return false; }
QList<TagDefinition> AppModel::vibeDefinitions() const { return {}; }
QList<std::pair<Track, QSet<NameKey>>> AppModel::songVibes() const { return {}; }
QSet<NameKey> AppModel::vibeKeys(const QString &songID) const { Q_UNUSED(songID) return {}; }
void AppModel::moveName(const NameKey &key, const QString &section) { Q_UNUSED(key) Q_UNUSED(section) }
void AppModel::applySortModes() { }
QStringList AppModel::vibeNames() const { return {}; }
void AppModel::noteStartingNames(bool hadSettings) { Q_UNUSED(hadSettings) }
QStringList AppModel::songIDs(const NameKey &taggedWith) const { Q_UNUSED(taggedWith) return {}; }
bool AppModel::canDelete(const NameKey &key) const { Q_UNUSED(key) return false; }
void AppModel::deleteName(const NameKey &key) { Q_UNUSED(key) }
int AppModel::restoreStartingNames() { return 0; }
QVariantList AppModel::namesIn(const QString &section) const { Q_UNUSED(section) return {}; }
QStringList AppModel::shownNamesIn(const QString &section) const { Q_UNUSED(section) return {}; }
void AppModel::setSortMode(const QString &mode, const QString &section) { Q_UNUSED(mode) Q_UNUSED(section) }
void AppModel::moveShownNames(const QString &section, const QList<int> &fromOffsets, int toOffset) { Q_UNUSED(section) Q_UNUSED(fromOffsets) Q_UNUSED(toOffset) }
QVariantList AppModel::sectionedNamesList(const QVariantList &extra) const { Q_UNUSED(extra) return {}; }
QVariantList AppModel::songPaletteNamesList() const { return {}; }
QVariantMap AppModel::addNameNow(const QString &name, const QString &section) { Q_UNUSED(name) Q_UNUSED(section) return {}; }
