#pragma once

#include "applescriptrunner.h"
#include "error.h"
#include "stars.h"
#include "tagentry.h"
#include "tagwriteerror.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class Clock;

// Writes to single songs and to the library and its playlists. Songs are addressed by
// persistent ID; an ID that is not exactly 16 ASCII hexadecimal digits fails with
// WriteError::badID before any script runs. Every text spliced into a script goes
// through AppleScriptRunner::quoted(). Runner errors (AppleScriptError) pass through.
namespace MusicWriter {

class WriteError : public Error
{
public:
    enum class Kind { badID, tags, notStored };

    [[nodiscard]] static WriteError badID(const QString &value);
    [[nodiscard]] static WriteError tags(const TagWriteError &error);
    [[nodiscard]] static WriteError notStored(const QString &expected, const QString &got);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString value() const { return m_first; }    // badID
    [[nodiscard]] TagWriteError tagError() const { return m_tagError; } // tags
    [[nodiscard]] QString expected() const { return m_first; } // notStored
    [[nodiscard]] QString got() const { return m_second; }     // notStored
    [[nodiscard]] QString description() const override;

private:
    WriteError(Kind kind, QString first, QString second, TagWriteError tagError)
        : m_kind(kind), m_first(std::move(first)), m_second(std::move(second)),
          m_tagError(std::move(tagError)) {}
    Kind m_kind;
    QString m_first;
    QString m_second;
    TagWriteError m_tagError;
};

// True for exactly 16 ASCII hexadecimal digits, either case: the only form of persistent
// ID that may be spliced into a script.
[[nodiscard]] bool isPersistentID(const QString &value);

// "(first track of library playlist 1 of source 1 whose persistent ID is "…")".
// Throws WriteError::badID for anything but a persistent ID.
[[nodiscard]] QString trackSpecifier(const QString &persistentID);

// The song's Comments as the player holds them now (a missing value reads as empty).
[[nodiscard]] QCoro::Task<QString> currentComment(QString persistentID);

// Song fields. Each write reads the value back in the same script.

// Writes the song's complete set of tag entries into its Comments; returns the Comments
// now stored. Throws badID, tags (the block refused the write; nothing is sent),
// notStored (the player kept something else) or a runner error.
[[nodiscard]] QCoro::Task<QString> setTags(QList<TagEntry> entries, QString persistentID);

// The same, for a quit after the event loop has ended: run on the runner's worker by a
// job of AppleScriptRunner::finishBeforeExit(), its two scripts through `run`.
[[nodiscard]] QString setTagsNow(const QList<TagEntry> &entries, const QString &persistentID,
                                 const AppleScriptRunner::ScriptCall &run);

// Writes (or with no year removes) the release marker; returns the Comments now stored.
// A refused marker throws WriteError::tags carrying TagWriteError::Kind::tooLong.
[[nodiscard]] QCoro::Task<QString> setReleaseYear(std::optional<int> year, QString persistentID);

// Writes the rating (stars × 20); returns the rating read back. Unrated accepts any value.
[[nodiscard]] QCoro::Task<int> setRating(Stars stars, QString persistentID);

// Writes favourite and dislike (dislike wins); returns (favorited, disliked) as read
// back, for the caller to compare.
[[nodiscard]] QCoro::Task<std::pair<bool, bool>> setFavoriteFlags(bool favorited, bool disliked,
                                                                  QString persistentID);

// Library and playlist operations.

// The persistent ID of the newest library song with this name and artist, polling every
// `interval` seconds until `timeout` seconds have passed. With a virtual clock the waits
// advance it; without a clock the waits are real timers.
[[nodiscard]] QCoro::Task<std::optional<QString>>
findPersistentID(QString name, QString artist, int timeout, double interval, Clock *clock = nullptr);

// Copies the playing song into the library and returns the new copy's persistent ID;
// nothing when nothing plays or the copy does not show up within 15 seconds.
[[nodiscard]] QCoro::Task<std::optional<QString>> addCurrentTrackToLibrary(Clock *clock = nullptr);

// Deletes the songs, 100 per script. Every ID is checked before the first script.
[[nodiscard]] QCoro::Task<void> deleteTracks(QStringList persistentIDs);

// Deletes those of the songs that the user still rates one star in the player (a rating
// from 1 to 29, not computed), 100 per script; each song's rating is read in the same
// script just before it is deleted, so one re-rated in the player meanwhile stays.
// Returns the IDs kept for that reason. Every ID is checked before the first script.
[[nodiscard]] QCoro::Task<QStringList> deleteOneStarTracks(QStringList persistentIDs);

// Empties (or makes) the user playlist and fills it with the library songs of these
// database IDs; returns the playlist's song count afterwards.
[[nodiscard]] QCoro::Task<int> fillPlaylist(QString name, QList<qint64> databaseIDs);

} // namespace MusicWriter
