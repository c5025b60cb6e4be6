#include "appmodel.h"

std::optional<QString> AppModel::findLibraryCopy(const QString &artist, const QString &title, const QString &album, double duration) const { Q_UNUSED(artist) Q_UNUSED(title) Q_UNUSED(album) Q_UNUSED(duration) return std::nullopt; }
QCoro::Task<> AppModel::enrichNowPlaying(Track track) { Q_UNUSED(track) co_return; }
void AppModel::updateSongIDsAtLaunch() { }
QCoro::Task<> AppModel::autoBackupIfDue() { co_return; }
