#include "appmodel.h"

void AppModel::togglePill(const NameKey &key) { Q_UNUSED(key) }
void AppModel::setMark(const NameKey &key, const std::optional<TagMark> &mark) { Q_UNUSED(key) Q_UNUSED(mark) }
QList<TagEntry> AppModel::songEntries() const { return {}; }
void AppModel::scheduleTagWrite(const QString &songID) { Q_UNUSED(songID) }
QCoro::Task<> AppModel::tagWriteBody(TaskHandle task) { Q_UNUSED(task) co_return; }
std::optional<AppModel::PendingTagWrite> AppModel::takePendingTagWrite() { return std::nullopt; }
QCoro::Task<> AppModel::writeEntries(QList<TagEntry> entries, QString songID) { Q_UNUSED(entries) Q_UNUSED(songID) co_return; }
QCoro::Task<bool> AppModel::queueVibeWrite(QStringList names, QString songID) { Q_UNUSED(names) Q_UNUSED(songID) co_return false; }
QCoro::Task<bool> AppModel::writeVibes(QStringList names, QString songID) { Q_UNUSED(names) Q_UNUSED(songID) co_return false; }
void AppModel::registerTagUndo(const QString &songID, const QString &comment) { Q_UNUSED(songID) Q_UNUSED(comment) }
void AppModel::restoreTags(const QString &songID, const QString &comment) { Q_UNUSED(songID) Q_UNUSED(comment) }
QString AppModel::applyTags(const QString &songID, const QString &comment) { Q_UNUSED(songID) Q_UNUSED(comment) return {}; }
QCoro::Task<> AppModel::restoreTagsBody(QString songID, QList<TagEntry> entries) { Q_UNUSED(songID) Q_UNUSED(entries) co_return; }
void AppModel::noteRecentWrite(const QString &songID) { Q_UNUSED(songID) }
void AppModel::replaceTrack(const Track &track) { Q_UNUSED(track) }
void AppModel::setSaveState(const SaveState &state) { Q_UNUSED(state) }
void AppModel::reloadSongMarks() { }
SongNameState AppModel::nameState(const NameKey &key) const { Q_UNUSED(key) return SongNameState::untagged; }
AppModel::PillState AppModel::pillState(const NameKey &key) const { Q_UNUSED(key) return PillState::off; }
bool AppModel::isSuggested(const NameKey &key) const { Q_UNUSED(key) return false; }
std::optional<VibeSuggestion> AppModel::vibeSuggestion(const NameKey &key) const { Q_UNUSED(key) return std::nullopt; }
QList<VibeSuggestion> AppModel::openVibeSuggestions() const { return {}; }
QList<SourcedVibe> AppModel::crowdVibes(const QString &songID) const { Q_UNUSED(songID) return {}; }
QString AppModel::nameStateOf(const QString &key) const { return toRaw(nameState(NameKey::fromRawValue(key))); }
QString AppModel::pillStateOf(const QString &key) const { return toRaw(pillState(NameKey::fromRawValue(key))); }
void AppModel::pushUndo(const QString &actionName, std::function<void()> undo, std::function<void()> redo) { Q_UNUSED(actionName) Q_UNUSED(undo) Q_UNUSED(redo) }
