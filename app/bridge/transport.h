#pragma once

#include "track.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The player's transport: play and pause, previous and next, the position, revealing a
// song in the player's window and the cover of a song. Each operation sends one script
// through the runner; runner errors (AppleScriptError) pass through unchanged.
namespace Transport {

struct Position
{
    double position = 0.0; // seconds; 0 when stopped
    double duration = 0.0; // seconds of the current track; 0 when stopped
    bool isPlaying = false;
    friend bool operator==(const Position &, const Position &) = default;
};

// The player position; a reply of the wrong shape reads as 0, 0, false.
[[nodiscard]] QCoro::Task<Position> position();

// The image data of the song's first artwork, or nothing: for an ID that is not 16
// hexadecimal digits (no script is sent), a song that is not found or has no artwork.
[[nodiscard]] QCoro::Task<std::optional<QByteArray>> artwork(QString persistentID);

// The same for a library song, addressed by its database ID when one is known.
[[nodiscard]] QCoro::Task<std::optional<QByteArray>> artwork(Track track);

[[nodiscard]] QCoro::Task<void> playPause();

// Moves the player to the position in seconds (negative values, NaN and infinity seek to 0).
[[nodiscard]] QCoro::Task<void> seek(double to);

// Selects the song in the player's window and brings the player to the front. Without a
// database ID the song is addressed by persistent ID; one that is not 16 hexadecimal
// digits throws MusicWriter::WriteError::badID before any script is sent.
[[nodiscard]] QCoro::Task<void> reveal(Track track);

[[nodiscard]] QCoro::Task<void> previousTrack();
[[nodiscard]] QCoro::Task<void> nextTrack();

} // namespace Transport
