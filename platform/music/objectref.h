#pragma once

#include <QtGlobal>

// A resolved reference to one object of the player, as a script holds it in a variable.
// Tracks are named by database ID together with the playlist they were reached through,
// as the player's own references are; `slotHint` speeds up finding the track again.
struct ObjectRef
{
    enum class Kind : quint8 { Application, Source, LibraryPlaylist, UserPlaylist, Track, Artwork, AirPlayDevice };

    Kind kind = Kind::Application;
    qint64 id = 0; // track: database ID; playlist and AirPlay device: their id; artwork: its track
    qint64 owner = 0; // track: the playlist it was reached through
    qint32 index = 0; // artwork: from 1
    qint32 slotHint = -1; // track: the model slot it was found in

    friend bool operator==(const ObjectRef &a, const ObjectRef &b)
    {
        return a.kind == b.kind && a.id == b.id && a.owner == b.owner && a.index == b.index;
    }
};
