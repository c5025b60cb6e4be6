#pragma once

#include "namekey.h"
#include "tagdefinition.h"
#include "track.h"
#include "vibestore.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the look-ahead and the batch runners need of the app: the library, the playing
// song and Up Next, the palette's vibes and each song's vibe entries, the crowd facts,
// the vibe store, the activity log and the status line. The app model provides it; tests
// provide a small library of their own.
class VibeHost
{
public:
    virtual ~VibeHost() = default;

    [[nodiscard]] virtual VibeStore &vibeStore() = 0;
    // The library's copy of the song; nothing for a song outside the library.
    [[nodiscard]] virtual std::optional<Track> libraryTrack(const QString &id) const = 0;
    [[nodiscard]] virtual std::optional<Track> nowPlaying() const = 0;
    // Up Next, the next song first.
    [[nodiscard]] virtual QList<Track> upcoming() const = 0;
    // The palette's vibe definitions in palette order.
    [[nodiscard]] virtual QList<TagDefinition> vibeDefinitions() const = 0;
    // The palette vibes with an entry in the song's tag block, either mark.
    [[nodiscard]] virtual QSet<NameKey> vibeKeys(const QString &id) const = 0;
    [[nodiscard]] virtual VibeCrowdFacts crowdFacts(const Track &track) const = 0;
    // One line of the activity log.
    virtual void log(const QString &line) = 0;
    // A transient status.
    virtual void flash(const QString &text) = 0;
    // The result of a look-up the user asked for.
    virtual void reportVibeLookup(const Track &track, const VibeStore::Outcome &outcome) = 0;
    // One use of the batch look-up feature.
    virtual void recordBatchRun() = 0;
};

// A log line about one song: "<source>: <artist> – <title>: <text>".
[[nodiscard]] inline QString vibeSongLine(const QString &source, const Track &track, const QString &text)
{
    return QStringLiteral("%1: %2 \u2013 %3: %4").arg(source, track.artist, track.title, text);
}

// The text of a failed look-up; "Error" for an error without words.
[[nodiscard]] inline QString vibeErrorText(const VibeStore::LookupError &error)
{
    const QString text = error.description();
    return text.isEmpty() ? QStringLiteral("Error") : text;
}
