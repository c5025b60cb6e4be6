/*
 * Changes songs and playlists in the player by building scripts and running them one after
 * another. Edits to one song start at trackSpecifier, which refuses a malformed ID before any
 * script is sent; Comments edits then read the current text, rework it, write it and check what
 * the player kept. Deletes check the whole list of IDs first and then run in batches. Adding the
 * playing song copies it to the library and polls until the copy can be found by name and artist.
 * Scripts carry outside text only in quoted form, and failures found here are thrown as
 * WriteError.
 */
#include "musicwriter.h"

#include "applescriptrunner.h"
#include "clock.h"
#include "releasemarker.h"
#include "scripttext.h"
#include "tagblock.h"
#include "textrules.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace MusicWriter {
namespace {

// Keeps each script's ID list bounded however many songs are to be deleted; both delete functions
// use it.
constexpr qsizetype deleteBatchSize = 100;
// The AppleScript error number for an object that does not exist; addCurrentTrackToLibrary reads
// it as "nothing is playing".
constexpr int noSuchObject = -1728;

using ScriptText::indented;
using ScriptText::lines;

QString readCommentSource(const QString &specifier)
{
    return QStringLiteral("tell application \"Music\" to return comment of ") + specifier;
}

// Setting and reading back happen in one script, so the reply is what the player holds right after
// the write.
QString writeCommentSource(const QString &specifier, const QString &updated)
{
    return ScriptText::onTrack(specifier,
                               QStringList{QStringLiteral("set comment of t to ") + AppleScriptRunner::quoted(updated),
                                           QStringLiteral("return comment of t")});
}

// What the player kept, checked against what was written.
QString checkedStored(const QString &stored, const QString &updated)
{
    // This is the same comparison that decides whether a write is needed at all, so a text that
    // counts as unchanged there cannot count as a failed write here.
    if (!TextRules::canonicallyEqual(stored, updated))
        throw WriteError::notStored(updated, stored);
    // The player's own text is returned rather than the one sent, so the caller holds exactly what
    // the library holds.
    return stored;
}

QCoro::Task<QString> readComment(QString specifier)
{
    co_return co_await AppleScriptRunner::shared().run<QString>(readCommentSource(specifier), stringOrEmpty);
}

// Writes the new Comments unless they equal the current ones, and checks what the
// player kept.
QCoro::Task<QString> writeComment(QString specifier, QString current, QString updated)
{
    // No script is sent in this case, and the caller gets the text as the player had it.
    if (TextRules::canonicallyEqual(updated, current))
        co_return current;
    const QString stored =
        co_await AppleScriptRunner::shared().run<QString>(writeCommentSource(specifier, updated), stringOrEmpty);
    co_return checkedStored(stored, updated);
}

QString tagErrorText(const TagWriteError &error)
{
    switch (error.kind) {
    case TagWriteError::Kind::invalidName:
        return error.name + QStringLiteral(" can't be written as a tag.");
    case TagWriteError::Kind::tooLong:
        return QStringLiteral("Comments would be ") + QString::number(error.length)
            + QStringLiteral(" characters; Music allows ") + QString::number(error.limit)
            + QStringLiteral(". Remove a tag or shorten the comment.");
    case TagWriteError::Kind::malformedExistingBlock:
        return QStringLiteral("This song's Comments has an unfinished [tags: block. Fix it in "
                              "Music (Get Info → Comments) first.");
    }
    // Reached only for a value that is none of the listed kinds.
    return {};
}

Clock &clockOrSystem(Clock *clock)
{
    // Built on the first call that needs it and kept until the program ends, so the returned
    // reference stays valid while a coroutine is suspended.
    static SystemClock system;
    return clock ? *clock : system;
}

QString favoriteFlagsScript(const QString &specifier, bool favorited, bool disliked)
{
    // The flag switched off goes first, so the two are never both on.
    QStringList statements;
    // Dislike wins: if both flags are asked for, the song ends up disliked and not a favourite.
    // With both false, both are switched off.
    if (disliked) {
        statements << QStringLiteral("set favorited of t to false")
                   << QStringLiteral("set disliked of t to true");
    } else {
        statements << QStringLiteral("set disliked of t to false")
                   << QStringLiteral("set favorited of t to ") + ScriptText::flagWord(favorited);
    }
    statements << QStringLiteral("return {favorited of t, disliked of t}");
    return ScriptText::onTrack(specifier, statements);
}

QString findScript(const QString &name, const QString &artist)
{
    const QString match = QStringLiteral("(every track of library playlist 1 of source 1 whose name is ")
        + AppleScriptRunner::quoted(name) + QStringLiteral(" and artist is ")
        + AppleScriptRunner::quoted(artist) + QLatin1Char(')');
    // The comparison is strict, so of two songs added at the same moment the first found stays.
    // With one match the loop from 2 to 1 does not run and that match is returned. The empty text
    // for no match is what findPersistentID takes as "not there yet".
    return lines(QStringList{
        QStringLiteral("-- No match makes these throw (-1728), not return an empty list. The newest is picked"),
        QStringLiteral("-- outside the Music block: there `count` would go to Music (refused in the sandbox)."),
        QStringLiteral("set foundIDs to {}"),
        QStringLiteral("set addedDates to {}"),
        QStringLiteral("tell application \"Music\""),
        indented(4, QStringLiteral("try")),
        indented(8, QStringLiteral("set foundIDs to persistent ID of ") + match),
        indented(8, QStringLiteral("set addedDates to date added of ") + match),
        indented(4, QStringLiteral("end try")),
        QStringLiteral("end tell"),
        QStringLiteral("if (count of foundIDs) = 0 then return \"\""),
        QStringLiteral("set best to 1"),
        QStringLiteral("repeat with i from 2 to count of foundIDs"),
        indented(4, QStringLiteral("if item i of addedDates > item best of addedDates then set best to i")),
        QStringLiteral("end repeat"),
        QStringLiteral("return item best of foundIDs"),
    });
}

// The IDs must have been checked with isPersistentID().
QString deleteScript(const QStringList &persistentIDs)
{
    QStringList quotedIDs;
    for (const QString &id : persistentIDs)
        quotedIDs.append(AppleScriptRunner::quoted(id));
    // Each ID has its own try, so a song that is already gone does not stop the rest of the batch.
    // The loop variable refers to an item of the list, and "as text" turns it into the plain value
    // that the comparison needs.
    return ScriptText::tellMusic({
        QStringLiteral("repeat with pid in {") + quotedIDs.join(QStringLiteral(", ")) + QLatin1Char('}'),
        indented(4, QStringLiteral("try")),
        indented(8, QStringLiteral("delete (every track of library playlist 1 of source 1 "
                                   "whose persistent ID is (pid as text))")),
        indented(4, QStringLiteral("end try")),
        QStringLiteral("end repeat"),
    });
}

// The IDs must have been checked with isPersistentID().
QString deleteOneStarScript(const QStringList &persistentIDs)
{
    QStringList quotedIDs;
    for (const QString &id : persistentIDs)
        quotedIDs.append(AppleScriptRunner::quoted(id));
    // The rating is tested again at the moment of deletion, so a song rated differently since the
    // list was made survives. Ratings 1 to 29 are deleted: 20 goes, while 0 (unrated), 30 and 40
    // are kept, as is any computed rating. Kept IDs are returned; an ID that finds no song falls
    // into the try and is not among them.
    return ScriptText::tellMusic({
        QStringLiteral("set kept to {}"),
        QStringLiteral("repeat with pid in {") + quotedIDs.join(QStringLiteral(", ")) + QLatin1Char('}'),
        indented(4, QStringLiteral("try")),
        indented(8, QStringLiteral("set t to (first track of library playlist 1 of source 1 "
                                   "whose persistent ID is (pid as text))")),
        indented(8, QStringLiteral("if rating kind of t is computed or rating of t < 1 or rating of t ≥ 30 then")),
        indented(12, QStringLiteral("set end of kept to (pid as text)")),
        indented(8, QStringLiteral("else")),
        indented(12, QStringLiteral("delete t")),
        indented(8, QStringLiteral("end if")),
        indented(4, QStringLiteral("end try")),
        QStringLiteral("end repeat"),
        QStringLiteral("return kept"),
    });
}

QString fillScript(const QString &name, const QList<qint64> &databaseIDs)
{
    QStringList ids;
    // Zero and negative numbers cannot name a track and are dropped. LibraryReader's conversion
    // reads this ID with integerOrZero, so 0 can stand for a song without a usable one.
    for (qint64 id : databaseIDs) {
        if (id > 0)
            ids.append(QString::number(id));
    }
    // The name is quoted because it is free text. The same specifier serves the test, the
    // emptying, the copying and the final count, so all four address one playlist.
    const QString playlist = QStringLiteral("user playlist ") + AppleScriptRunner::quoted(name)
        + QStringLiteral(" of source 1");
    // An existing playlist is emptied and refilled rather than deleted and made anew. Songs are
    // copied one at a time in the order given, each in its own try, so a missing song is passed
    // over; the count returned at the end shows how many arrived. With no usable IDs the loop does
    // nothing and the playlist is left empty.
    return ScriptText::tellMusic({
        QStringLiteral("if exists ") + playlist + QStringLiteral(" then"),
        indented(4, QStringLiteral("delete every track of ") + playlist),
        QStringLiteral("else"),
        indented(4, QStringLiteral("make new user playlist with properties {name:")
                        + AppleScriptRunner::quoted(name) + QLatin1Char('}')),
        QStringLiteral("end if"),
        QStringLiteral("repeat with songID in {") + ids.join(QStringLiteral(", ")) + QLatin1Char('}'),
        indented(4, QStringLiteral("try")),
        indented(8, QStringLiteral("duplicate (track id (contents of songID) of library playlist 1 "
                                   "of source 1) to ")
                        + playlist),
        indented(4, QStringLiteral("end try")),
        QStringLiteral("end repeat"),
        QStringLiteral("return count of tracks of ") + playlist,
    });
}

// Readers of the player's replies, by name: a reader written in place, as a lambda, would be
// kept in the frame of the coroutine that waits for the reply, whose type has linkage
// while the lambda's has none.
QList<bool> booleansOf(const AppleEventDescriptor &reply)
{
    // One value is added per list item, so the caller can tell from the length whether both flags
    // came back.
    QList<bool> read;
    for (const AppleEventDescriptor &item : listItems(reply))
        read.append(booleanOrFalse(item));
    return read;
}

QStringList stringsOf(const AppleEventDescriptor &reply)
{
    QStringList read;
    for (const AppleEventDescriptor &item : listItems(reply))
        read.append(stringOrEmpty(item));
    return read;
}

std::optional<std::pair<QString, QString>> nameAndArtistOf(const AppleEventDescriptor &reply)
{
    const QList<AppleEventDescriptor> items = listItems(reply);
    // A reply of any other length is treated like no playing song, so addCurrentTrackToLibrary
    // stops before it copies anything.
    if (items.size() != 2)
        return std::nullopt;
    return std::pair{stringOrEmpty(items[0]), stringOrEmpty(items[1])};
}

} // namespace

WriteError WriteError::badID(const QString &value) { return {Kind::badID, value, {}, {}}; }

WriteError WriteError::tags(const TagWriteError &error) { return {Kind::tags, {}, {}, error}; }

// The expected text goes first and the one read back second; description() prints them in that
// order.
WriteError WriteError::notStored(const QString &expected, const QString &got)
{
    return {Kind::notStored, expected, got, {}};
}

QString WriteError::description() const
{
    switch (m_kind) {
    case Kind::badID:
        return QStringLiteral("Not a Music persistent ID: ") + m_first;
    case Kind::tags:
        return tagErrorText(m_tagError);
    case Kind::notStored:
        return QStringLiteral("Music didn't store the change (expected ") + m_first
            + QStringLiteral(", read back ") + m_second + QStringLiteral(").");
    }
    return {};
}

// The gate for every ID that enters a script here. Unlike the lookup in LibraryReader it drops
// nothing: 16 digits with a space between them, or with a "0x" in front, are refused.
bool isPersistentID(const QString &value)
{
    return value.size() == 16 && std::all_of(value.begin(), value.end(), [](QChar c) {
               const char16_t u = c.unicode();
               return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')
                   || (u >= u'A' && u <= u'F');
           });
}

QString trackSpecifier(const QString &persistentID)
{
    // The check sits in the function that builds the specifier, so no caller can address a song
    // without it.
    if (!isPersistentID(persistentID))
        throw WriteError::badID(persistentID);
    // A valid ID holds neither quotes nor backslashes, so quoting leaves it as it is.
    return QStringLiteral("(first track of library playlist 1 of source 1 whose persistent ID is ")
        + AppleScriptRunner::quoted(persistentID) + QLatin1Char(')');
}

// As a coroutine, it reports a malformed ID through the task, when that is awaited.
QCoro::Task<QString> currentComment(QString persistentID)
{
    co_return co_await readComment(trackSpecifier(persistentID));
}

QCoro::Task<QString> setTags(QList<TagEntry> entries, QString persistentID)
{
    const QString specifier = trackSpecifier(persistentID);
    const QString current = co_await readComment(specifier);
    // The new text is worked out from the current Comments, which is why the read comes first. If
    // it cannot be made, the error is thrown before a write script exists and the song stays as it
    // was.
    const auto updated = TagBlock::write(entries, current);
    if (!updated)
        throw WriteError::tags(updated.error());
    co_return co_await writeComment(specifier, current, *updated);
}

// The blocking twin of setTags, for a caller that brings its own way to run a script. It must
// follow the same steps: run is called once to read, and a second time only if the text changes.
// Errors are thrown straight to the caller instead of through a task.
QString setTagsNow(const QList<TagEntry> &entries, const QString &persistentID, const AppleScriptRunner::ScriptCall &run)
{
    const QString specifier = trackSpecifier(persistentID);
    const QString current = stringOrEmpty(run(readCommentSource(specifier)));
    const auto updated = TagBlock::write(entries, current);
    if (!updated)
        throw WriteError::tags(updated.error());
    if (TextRules::canonicallyEqual(*updated, current))
        return current;
    return checkedStored(stringOrEmpty(run(writeCommentSource(specifier, *updated))), *updated);
}

QCoro::Task<QString> setReleaseYear(std::optional<int> year, QString persistentID)
{
    const QString specifier = trackSpecifier(persistentID);
    const QString current = co_await readComment(specifier);
    // The same path as setTags with another rework step. Its errors are of the same type, so they
    // too surface as Kind::tags.
    const auto updated = ReleaseMarker::write(year, current);
    if (!updated)
        throw WriteError::tags(updated.error());
    co_return co_await writeComment(specifier, current, *updated);
}

QCoro::Task<int> setRating(Stars stars, QString persistentID)
{
    const QString specifier = trackSpecifier(persistentID);
    const int rating = int(toRating(stars));
    const QString source = ScriptText::onTrack(
        specifier, QStringList{QStringLiteral("set rating of t to ") + QString::number(rating),
                               QStringLiteral("return rating of t")});
    const int stored = co_await AppleScriptRunner::shared().run<int>(source, integerOrZero);
    // After clearing a rating the value read back is not compared, since the player can report a
    // computed rating for a song that has none of its own. For real stars any difference means the
    // change did not take.
    if (stars != Stars::unrated && stored != rating)
        throw WriteError::notStored(QString::number(rating), QString::number(stored));
    co_return stored;
}

QCoro::Task<std::pair<bool, bool>> setFavoriteFlags(bool favorited, bool disliked,
                                                    QString persistentID)
{
    const QString source = favoriteFlagsScript(trackSpecifier(persistentID), favorited, disliked);
    const QList<bool> flags = co_await AppleScriptRunner::shared().run<QList<bool>>(source, booleansOf);
    // Only the number of flags is checked. The pair returned is what the player reports, so a
    // caller that must know whether the change took compares it with what it asked for.
    if (flags.size() != 2)
        throw WriteError::notStored(QStringLiteral("favourite flags"), QStringLiteral("nothing"));
    co_return std::pair{flags[0], flags[1]};
}

QCoro::Task<std::optional<QString>> findPersistentID(QString name, QString artist, int timeout,
                                                     double interval, Clock *clock)
{
    // A clock passed in is used across every wait below, so it must outlive the task.
    Clock &time = clockOrSystem(clock);
    // The widening comes before the multiplication, so a long timeout in seconds does not overflow
    // an int. A monotonic reading keeps the wait right when the system time is changed.
    const qint64 deadline = time.monotonicMs() + qint64(timeout) * 1000;
    // Seconds become whole milliseconds: 1.0 gives 1000 and 0.25 gives 250. Negative values become
    // 0, and so do infinity and NaN, which llround cannot convert.
    const qint64 intervalMs =
        std::isfinite(interval) ? qMax<qint64>(0, std::llround(interval * 1000)) : 0;
    const QString source = findScript(name, artist);
    // The search comes before the deadline test, so even a timeout of 0 looks once. With 15
    // seconds and an interval of 1, and searches that take no time, it looks at 0, 1 and so on up
    // to 14 seconds, then wakes at 15 and gives up: 15 searches.
    while (true) {
        const QString found = co_await AppleScriptRunner::shared().run<QString>(source, stringOrEmpty);
        if (!found.isEmpty())
            co_return found;
        co_await time.sleep(intervalMs);
        if (time.monotonicMs() >= deadline)
            co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> addCurrentTrackToLibrary(Clock *clock)
{
    using Playing = std::optional<std::pair<QString, QString>>;
    // Declared outside the try because it stays empty when the read is refused, which the test
    // after the catch relies on.
    Playing playing;
    try {
        playing = co_await AppleScriptRunner::shared().run<Playing>(
            QStringLiteral("tell application \"Music\" to return {name of current track, artist of current track}"),
            nameAndArtistOf);
    } catch (const AppleScriptError &error) {
        // With nothing playing the player has no current track and refuses the read
        // ("Can't get current track", -1728): that is "nothing to add", not a failure.
        if (error.kind() != AppleScriptError::Kind::failed || error.code() != noSuchObject)
            throw;
    }
    if (!playing)
        co_return std::nullopt;
    // The name and artist had to be read before this step, because this run returns nothing and
    // they are the only means of finding the new copy.
    co_await AppleScriptRunner::shared().run<void>(
        QStringLiteral("tell application \"Music\" to duplicate current track to source 1"), {});
    // The copy may not show up in the library at once, hence the polling for up to 15 seconds. An
    // empty result can therefore also mean that the song was copied but not found in time.
    co_return co_await findPersistentID(playing->first, playing->second, 15, 1.0, clock);
}

QCoro::Task<void> deleteTracks(QStringList persistentIDs)
{
    // Deleting is destructive: every ID must be well formed before the first batch runs.
    for (const QString &id : std::as_const(persistentIDs)) {
        // The test runs over the whole list, not batch by batch: a malformed ID in place 250 would
        // otherwise be noticed only after the first 200 songs were gone.
        if (!isPersistentID(id))
            throw WriteError::badID(id);
    }
    // 250 IDs make batches of 100, 100 and 50, since mid() stops at the end of the list; an empty
    // list sends no script. Batches run in turn, so an error in one leaves the earlier ones
    // deleted and the later ones untouched.
    for (qsizetype start = 0; start < persistentIDs.size(); start += deleteBatchSize) {
        const QString source = deleteScript(persistentIDs.mid(start, deleteBatchSize));
        co_await AppleScriptRunner::shared().run<void>(source, {});
    }
}

QCoro::Task<QStringList> deleteOneStarTracks(QStringList persistentIDs)
{
    for (const QString &id : std::as_const(persistentIDs)) {
        // As in deleteTracks, one malformed ID stops the call before any song is deleted.
        if (!isPersistentID(id))
            throw WriteError::badID(id);
    }
    QStringList kept;
    for (qsizetype start = 0; start < persistentIDs.size(); start += deleteBatchSize) {
        const QString source = deleteOneStarScript(persistentIDs.mid(start, deleteBatchSize));
        // Each batch returns its own kept IDs, and adding them in turn preserves the order of the
        // list passed in.
        kept += co_await AppleScriptRunner::shared().run<QStringList>(source, stringsOf);
    }
    co_return kept;
}

QCoro::Task<int> fillPlaylist(QString name, QList<qint64> databaseIDs)
{
    // The IDs need no check like that for persistent IDs, since they enter the script as numbers.
    // The result is the playlist's track count, which is lower than the number of IDs when some
    // were passed over.
    return AppleScriptRunner::shared().run<int>(fillScript(name, databaseIDs), integerOrZero);
}

} // namespace MusicWriter
