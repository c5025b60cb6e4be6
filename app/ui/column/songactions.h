#pragma once

#include "stars.h"
#include "track.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class AppModel;

// The actions on one song that the now-playing column's menus, rows and pills offer, as
// menu entries ({action, text, enabled, help}; a separator has the action "-") and one
// runner that hands each action to the model or its queue engine. Opening a window is
// the window's business: run() returns the window's identifier for those actions.
namespace SongActions {

// The stars the crowd proposes for a library song without stars of its own: its crowd
// score rounded down, held within 1…5; nothing otherwise.
[[nodiscard]] std::optional<Stars> crowdStars(const AppModel &model, const QString &songID);
// "Accept Crowd Rating (★★★)".
[[nodiscard]] QString acceptCrowdText(Stars stars);
// The library songs that are versions of the song: same primary artist key and base
// title, by year (none last) and album.
[[nodiscard]] QList<Track> versions(const AppModel &model, const Track &track);
// The versions as the versions pill lists them (song maps with their details line): a
// library song without other versions lists itself.
[[nodiscard]] QVariantList versionList(const AppModel &model, const Track &track);

// One song action as every menu offers it: its entry with its title and whether it can run
// now for that song, by one rule wherever it is offered. Empty for an unknown action.
[[nodiscard]] QVariantMap entry(const AppModel &model, const QString &action, const QString &songID);
// Whether the song and album info views exist; their items are greyed until then.
[[nodiscard]] bool hasInfoViews();

// The playing song's row in Up Next.
[[nodiscard]] QVariantList playingRowMenu(const AppModel &model, const Track &track);
// A queued song's row (also a cover of the folded strip's list).
[[nodiscard]] QVariantList upNextRowMenu(const AppModel &model, const Track &track);
// The cover of the now-playing column (also the folded strip's cover); the song actions
// get the playing song's ID.
[[nodiscard]] QVariantList coverMenu(const AppModel &model);
// The folded strip's cover: the playing song's info, album and year commands, each only
// for a library song, and no vibe look-ups; with nothing playing every item is greyed.
[[nodiscard]] QVariantList stripCoverMenu(const AppModel &model);
// A row of the library search.
[[nodiscard]] QVariantList searchRowMenu(const AppModel &model, const QString &songID);

// The heart and the thumbs-down of a library song, read again from the library at the
// click: a favourite is not disliked and the other way round. Nothing for another song.
void toggleFavourite(AppModel &model, const QString &songID);
void toggleDislike(AppModel &model, const QString &songID);

// Vibe look-up and crowd look-up as songs play. Turning either on without its service's
// key opens the key sheet instead and stores nothing; turning off stores it.
void setLookUpWhilePlaying(AppModel &model, bool on);
void setCrowdAsSongsPlay(AppModel &model, bool on);

// Runs an action for the song; returns the identifier of a window to open, else "".
QString run(AppModel &model, const QString &action, const QString &songID);

} // namespace SongActions
