#pragma once

#include "playermodel.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

class Clock;

// The library file of the stand-in: the whole player model as one JSON object.
//
// {"format":"tavorin-music-library","version":1,
//  "tracks":[{"persistentID":"0123456789ABCDEF","databaseID":101,"name":"","artist":"",
//             "albumArtist":"","album":"","genre":"","year":1983,"rating":80,
//             "ratingKind":"user"|"computed","comment":"","dateAdded":"2020-01-02T03:04:05Z",
//             "discNumber":1,"trackNumber":3,"duration":215.3,"enabled":true,
//             "cloudStatus":"kMat"|null,"mediaKind":"kMdS","favorited":false,"disliked":false,
//             "compilation":false,"playedDate":null,"playedCount":0,"skippedDate":null,
//             "skippedCount":0,"artwork":"<base64>"}],
//  "playlists":[{"name":"…","persistentID":"…","trackIDs":["<track persistentID>",…]}],
//  "player":{"state":"stopped"|"playing"|"paused","currentTrackID":"…"|null,
//            "currentPlaylist":"<name>"|null,"currentIndex":1,"position":12.5,
//            "soundVolume":70,"shuffleEnabled":false}}
//
// Optional track keys beyond these: "composer", "kind", "discCount", "trackCount", "bpm",
// "bitRate", "sampleRate", "artworks" (more than one image) and "inLibrary" (false for a
// song reachable only through a playlist). Optional player keys: "mute",
// "airPlayDevices" ([{"name","kind","selected"}]) and "addDeletePlaylistSongs" (written
// only when on). Unknown keys are ignored.
namespace LibraryJson {

inline constexpr const char *formatName = "tavorin-music-library";
inline constexpr int formatVersion = 1;

// Non-const: reading the player brings it up to the clock's now first.
QJsonObject write(PlayerModel &model);
// A whole model, or a message naming what is wrong with the file; nothing half-read.
std::expected<PlayerModel, QString> read(const QJsonObject &json, Clock *clock);
// The same from the file's text, read track by track: no tree of the whole document is
// made, and each track is read straight from its text (see LibraryTrackReader). None unless the text is well-formed JSON holding a
// library that reads without complaint and only the keys above at its top; the caller
// then reads it as a whole document, for the complaint (see LibraryFile::readLibrary).
std::optional<PlayerModel> readStreamed(QByteArrayView text, Clock *clock);

} // namespace LibraryJson
