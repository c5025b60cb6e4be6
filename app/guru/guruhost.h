#pragma once

#include "track.h"
#include "tracksbyid.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class ArtworkCache;
class QueueEngine;

// What Guru Discover reads and uses of the app model: the library, the song identities,
// the playing song, the queue engine and the artwork cache. The model implements it; tests
// give a small one of their own.
class GuruHost
{
public:
    // What the song-identity store knows of a library song.
    struct SongIdentity
    {
        std::optional<QString> catalogID;
        std::optional<QString> isrc;
    };

    virtual ~GuruHost() = default;
    // The library by persistent ID, in its state of this moment.
    [[nodiscard]] virtual const TracksByID &tracks() const = 0;
    // What the song-identity store knows of the library song, read where it is kept.
    [[nodiscard]] virtual std::optional<SongIdentity> songIdentity(const QString &persistentID) const = 0;
    // Every record of the store in turn, without a copy of the whole store.
    virtual void forEachSongIdentity(
        const std::function<void(const QString &persistentID, const SongIdentity &identity)> &visit) const = 0;
    [[nodiscard]] virtual std::optional<Track> nowPlaying() const = 0;
    // False while the library loads or after a failed load: `tracks` is not the library.
    [[nodiscard]] virtual bool libraryIsLoaded() const = 0;
    [[nodiscard]] virtual QueueEngine *engine() const = 0;
    [[nodiscard]] virtual ArtworkCache *artworkCache() const = 0;
    // Adds or replaces a library song the engine learned of (Add to Library).
    virtual void insertTrack(const Track &track) = 0;
    // A short notice on the status line.
    virtual void flash(const QString &text) = 0;
    // A failure: shown until the user dismisses it.
    virtual void flashError(const QString &text) { flash(text); }
};
