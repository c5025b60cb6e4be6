#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class PlayerModel;

// What reaches the player when the cloud library brings over a song or a playlist that
// was made through the catalogue's web API:
//   {"kind":"song","songs":[S]} or {"kind":"playlist","name":"…","songs":[S,…]}
//   S = {"name","artist","album","genre","year","duration","catalogID"}
// A song joins the library, unless the library already holds one with the same name,
// artist and album. A playlist is made with its songs; they join the library only when
// the player's "Add & Delete Playlist Songs" setting is on, otherwise the new ones are
// reachable through the playlist alone.
namespace CloudArrival {

struct Outcome
{
    QStringList addedToLibrary; // persistent IDs of new library songs
    QString playlistPersistentID; // a playlist arrival's new playlist
};

// Applies an arrival to the model; the error says why an arrival could not be read.
[[nodiscard]] bool apply(PlayerModel &model, const QJsonObject &arrival, Outcome *outcome, QString *error);

} // namespace CloudArrival
