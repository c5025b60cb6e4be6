#pragma once

#include "track.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// One edit of an album's shared details. A member that is absent is left as each song
// has it; a year of 0 removes the year.
struct AlbumChanges
{
    std::optional<QString> album = std::nullopt;
    std::optional<QString> albumArtist = std::nullopt;
    std::optional<QString> genre = std::nullopt;
    std::optional<qint64> year = std::nullopt;

    friend bool operator==(const AlbumChanges &, const AlbumChanges &) = default;

    // No member present: nothing to write.
    [[nodiscard]] bool isEmpty() const { return !album && !albumArtist && !genre && !year; }

    // The one script that writes the present members into each song, in order: a song
    // with a database ID is addressed by it, any other by its persistent ID. Empty when
    // there is nothing to write. Throws MusicWriter::WriteError::badID for a song
    // addressed by an ID that is not a persistent ID, so no such text reaches a script.
    [[nodiscard]] QString script(const QList<Track> &songs) const;

    // Runs script() once; returns at once when it is empty. The player stops at the first
    // song it cannot change (the songs before keep their new values) and the runner's
    // error is thrown. The script is built before the first suspension, so the value
    // need not outlive the task.
    [[nodiscard]] QCoro::Task<> applyScript(QList<Track> songs) const;
};
