#pragma once

#include "track.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The twin playlists "Tavorin 1" (slot 0) and "Tavorin 2" (slot 1): the player plays one
// while the other is rebuilt, then switches over under a short fade of its own volume.
// Every operation sends one script through the runner. Runner errors (AppleScriptError)
// pass through unchanged unless an operation says otherwise. A slot is 0 or 1; any
// other value breaks the caller's contract.
namespace TwinQueue {

// The twins' names, indexed by slot.
[[nodiscard]] const QStringList &names();

// What the player plays relative to the twins.
struct State
{
    std::optional<int> slot;            // the twin that is the current playlist
    std::optional<QString> currentID;   // persistent ID of the current track
    double position = 0.0;
    double duration = 0.0;
    bool isPlaying = false;             // the player state is exactly "playing"
    bool shuffleOn = false;
    friend bool operator==(const State &, const State &) = default;
};

// The outcome of a fade-and-switch; -1, -1, false, false when the reply was malformed.
struct SwitchResult
{
    int volumeBefore = -1;
    int volumeAfter = -1;
    bool playing = false;
    bool restarted = false; // the twin had to be started a second time
    friend bool operator==(const SwitchResult &, const SwitchResult &) = default;
};

// Makes the twins that do not exist; existing ones are left as they are.
[[nodiscard]] QCoro::Task<void> ensurePlaylists();

// Replaces the twin's songs with these, in order. A song that cannot be copied (deleted,
// its playlist gone, an ID that is not a persistent ID) is skipped without an error.
[[nodiscard]] QCoro::Task<void> fill(int slot, QList<Track> tracks);

// Throws AppleScriptError::unexpectedResult("twin queue state") on a malformed reply.
[[nodiscard]] QCoro::Task<State> state();

// Plays the twin from its start with shuffle off, without touching the volume.
[[nodiscard]] QCoro::Task<void> play(int slot);

// Fades the player's volume out over `fade` seconds, plays the twin with shuffle off and
// brings the volume back. A switch that began at a volume of 5 or more remembers that
// volume ("musicVolumeBeforeFade").
[[nodiscard]] QCoro::Task<SwitchResult> switchTo(int slot, double fade);

// The persistent IDs of the twin's songs in playlist order.
[[nodiscard]] QCoro::Task<QStringList> persistentIDs(int slot);

// The names of user playlists that exist among these. Never fails: any failure answers
// the empty set.
[[nodiscard]] QCoro::Task<QSet<QString>> existingPlaylists(QSet<QString> names);

// Sets the player's volume back to volumeToRestore() when it is below 5 (a switch cut
// short) and answers the volume set. Never fails: any failure answers nothing.
[[nodiscard]] QCoro::Task<std::optional<int>> restoreVolumeIfLow();

// The volume to come back to: the remembered volume when it is 5 or more, else 80.
[[nodiscard]] int volumeToRestore();

// Where a song that is not in the library can be copied from: persistent ID → the name
// of a user playlist holding it. Process-wide; safe to read and write from any thread.
[[nodiscard]] QMap<QString, QString> sourcePlaylists();
void setSourcePlaylist(const QString &persistentID, const QString &playlistName);

} // namespace TwinQueue
