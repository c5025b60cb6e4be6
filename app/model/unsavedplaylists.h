#pragma once

#include "appstatus.h"
#include "gurudiscover.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// Guru Discover's playlist saves that a quit cut short. A save waits for the catalogue to
// bring the new playlist to the player, which takes longer than a quit may: the quit notes
// each save whose playlist is not in the player yet, and the next start tells the user
// which playlists did not come, once.
namespace UnsavedPlaylists {

// The topic of the next start's lasting notice.
inline const QString topic = QStringLiteral("lastQuitPlaylists");

// Quitting: notes the saves for the next start, beside any not told yet. Noted in the
// preferences, else in a file of the data folder.
void noteAtQuit(const QList<GuruDiscover::SaveUnderWay> &saves);

// The noted saves; the notes are gone after.
[[nodiscard]] QList<GuruDiscover::SaveUnderWay> take();

// Starting, once the player can be asked: of the noted saves, those whose playlist is not
// in the player (one never asked of the catalogue is not looked for), told in one notice;
// nothing when every playlist came after all or nothing was noted.
[[nodiscard]] QCoro::Task<std::optional<AppStatus>> noticeFor(QList<GuruDiscover::SaveUnderWay> saves);

// The notice for saves whose playlists are not in the player.
[[nodiscard]] AppStatus notice(const QList<GuruDiscover::SaveUnderWay> &missing);

} // namespace UnsavedPlaylists
