#include "appmodel.h"

QCoro::Task<> AppModel::nowPlayingChanged(NowPlayingInfo info) { Q_UNUSED(info) co_return; }
QCoro::Task<> AppModel::refreshPosition(double after) { Q_UNUSED(after) co_return; }
QString AppModel::resolvePlayingID(const QString &persistentID, const NowPlayingInfo &info) { Q_UNUSED(info) return persistentID; }
double AppModel::position(const QDateTime &at) const { Q_UNUSED(at) return m_positionAnchor; }
void AppModel::seek(double to) { Q_UNUSED(to) }
QCoro::Task<> AppModel::seekBody(double target) { Q_UNUSED(target) co_return; }
QCoro::Task<> AppModel::playPause() { co_return; }
QCoro::Task<> AppModel::previous() { co_return; }
void AppModel::skip() { }
void AppModel::reshuffle() { }
void AppModel::showInMusic(const std::optional<QString> &songID) { Q_UNUSED(songID) }
QCoro::Task<> AppModel::showInMusicBody(Track track) { Q_UNUSED(track) co_return; }
QCoro::Task<> AppModel::openInAppleMusic(Track track) { Q_UNUSED(track) co_return; }
QCoro::Task<std::optional<QUrl>> AppModel::shareLink(Track track) { Q_UNUSED(track) co_return std::nullopt; }
std::optional<QUrl> AppModel::appleMusicAddress(const Track &track, const std::optional<QUrl> &link) { Q_UNUSED(track) Q_UNUSED(link) return std::nullopt; }
double AppModel::positionNow() const { return position(now()); }
void AppModel::togglePlayPause() { }
void AppModel::goToPrevious() { }
void AppModel::showInMusicNow(const QString &songID) { Q_UNUSED(songID) }
void AppModel::openInAppleMusicNow(const QString &songID) { Q_UNUSED(songID) }
