/*
 * Builds the AppleScript texts that read and control the Music app: library reads, song edits,
 * playlist fills, playback, fades between two playlists and a sound check. The functions only
 * return text and run nothing, so order matters inside a script and between the scripts a caller
 * sends. Most are put together from the same pieces: a phrase that finds the song, quoted() for
 * free text, and lines() to join the statements. Many replies are bare lists without names, so a
 * reader depends on the order of the expressions written here.
 */
#pragma once

// The scripts the app sends to the player, built here the way the bridge builds them,
// so that the stand-in is tested on the texts it will really receive.

#include <QList>
#include <QString>
#include <QStringList>

#include <charconv>
#include <optional>

namespace BridgeScripts {

// The one quoting rule for text spliced into a script.
inline QString quoted(const QString &text)
{
    // Backslashes must be doubled before quotes are escaped. For a"b this gives a\"b; in the other
    // order the new backslash would be doubled too, and the quote would end the literal early.
    QString escaped = text;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("\""), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Puts a line break between parts but none after the last; the scripts that need a final one build
// their text themselves.
inline QString lines(const QStringList &parts) { return parts.join(QLatin1Char('\n')); }

// The order here is the order of the lists in the reply to libraryRead(), which carries no column
// names. Inserting or moving an entry shifts each later column for whoever reads the reply.
inline const QStringList &trackColumns()
{
    static const QStringList columns{
        QStringLiteral("persistent ID"), QStringLiteral("name"), QStringLiteral("artist"),
        QStringLiteral("album artist"), QStringLiteral("album"), QStringLiteral("genre"), QStringLiteral("year"),
        QStringLiteral("rating"), QStringLiteral("rating kind"), QStringLiteral("comment"),
        QStringLiteral("date added"), QStringLiteral("disc number"), QStringLiteral("track number"),
        QStringLiteral("duration"), QStringLiteral("enabled"), QStringLiteral("cloud status"),
        QStringLiteral("media kind"), QStringLiteral("id"), QStringLiteral("favorited"), QStringLiteral("disliked"),
        QStringLiteral("compilation"), QStringLiteral("played date"), QStringLiteral("skipped date"),
    };
    return columns;
}

// ---- Library reader ----

inline QString libraryRead(const std::optional<QString> &condition = std::nullopt)
{
    // The parentheses make the filter part of the track range, as in: name of (every track whose
    // year is 1990). Without a condition the whole library is read.
    const QString range = condition ? QStringLiteral("(every track whose ") + *condition + QLatin1Char(')')
                                    : QStringLiteral("every track");
    // Each column becomes its own expression, so the reply is one list per column, not one per
    // song. The values of one song share the same position in all the lists.
    QStringList expressions;
    for (const QString &column : trackColumns())
        expressions.append(column + QStringLiteral(" of ") + range);
    return QStringLiteral("tell application \"Music\" to tell library playlist 1 of source 1 to return {")
        + expressions.join(QStringLiteral(", ")) + QLatin1Char('}');
}

inline QString trackByPersistentID(const QString &argument)
{
    // Keeps only hexadecimal characters and their case, so 12-AB "x" becomes 12AB. An argument
    // with none of them still gives a valid script, which asks for an empty ID.
    QString digits;
    for (const QChar c : argument) {
        if (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            digits += c;
    }
    return libraryRead(QStringLiteral("persistent ID is \"") + digits + QLatin1Char('"'));
}

inline QString liveStates()
{
    // Reads only the fields needed to refresh ratings, favorites and comments. The persistent ID
    // comes first so that each value can be matched to its song.
    QStringList expressions;
    for (const char *p : {"persistent ID", "rating", "rating kind", "favorited", "disliked", "comment"})
        expressions.append(QLatin1String(p) + QStringLiteral(" of every track"));
    return QStringLiteral("tell application \"Music\" to tell library playlist 1 of source 1 to return {")
        + expressions.join(QStringLiteral(", ")) + QLatin1Char('}');
}

inline QString currentLiveState()
{
    // Returns the same six fields in the same order as liveStates(), but as single values for one
    // song. The stopped test comes first because there may then be no current track to read, and
    // {} tells the caller so.
    return lines({QStringLiteral("tell application \"Music\""),
                  QStringLiteral("    if player state is stopped then return {}"),
                  QStringLiteral("    return {persistent ID of current track, rating of current track, rating kind of "
                                 "current track, favorited of current track, disliked of current track, comment of "
                                 "current track}"),
                  QStringLiteral("end tell")});
}

// ---- Music writer: song fields ----

inline QString trackSpecifier(const QString &persistentID)
{
    // The parentheses let callers put a property in front, as in: comment of (first track ...).
    // When no track matches, the lookup raises a script error, so a caller that must carry on
    // needs its own try block.
    return QStringLiteral("(first track of library playlist 1 of source 1 whose persistent ID is \"") + persistentID
        + QStringLiteral("\")");
}

inline QString readComment(const QString &persistentID)
{
    return QStringLiteral("tell application \"Music\" to return comment of ") + trackSpecifier(persistentID);
}

// Returning the property after setting it lets the caller see what Music kept, not just what was
// sent. The value must already be script text: writeComment() passes a quoted literal, setRating()
// a bare number.
inline QString setAndReadBack(const QString &persistentID, const QString &property, const QString &value)
{
    // The arg call with two values fills both places in one pass, so a comment that itself
    // contains %1 is written as it is. Two chained calls would replace that %1 as well.
    return lines({QStringLiteral("tell application \"Music\""),
                  QStringLiteral("    set t to ") + trackSpecifier(persistentID),
                  QStringLiteral("    set %1 of t to %2").arg(property, value),
                  QStringLiteral("    return %1 of t").arg(property), QStringLiteral("end tell")});
}

inline QString writeComment(const QString &persistentID, const QString &comment)
{
    // A comment is free text and may hold quotes or backslashes, so it has to go through quoted()
    // first.
    return setAndReadBack(persistentID, QStringLiteral("comment"), quoted(comment));
}

inline QString setRating(const QString &persistentID, int rating)
{
    return setAndReadBack(persistentID, QStringLiteral("rating"), QString::number(rating));
}

// Clears the opposite flag before setting the wanted one, so the two aren't both on along the way.
// Disliked wins: with both true, favorited is set to false. With both false, both flags are
// cleared. The reply holds the two flags as Music reports them afterwards.
inline QString setFavoriteFlags(const QString &persistentID, bool favorited, bool disliked)
{
    const auto word = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return lines({QStringLiteral("tell application \"Music\""),
                  QStringLiteral("    set t to ") + trackSpecifier(persistentID),
                  disliked ? QStringLiteral("    set favorited of t to false") : QStringLiteral("    set disliked of t to false"),
                  disliked ? QStringLiteral("    set disliked of t to true")
                           : QStringLiteral("    set favorited of t to ") + word(favorited),
                  QStringLiteral("    return {favorited of t, disliked of t}"), QStringLiteral("end tell")});
}

// ---- Music writer: library and playlists ----

inline QString findPersistentID(const QString &name, const QString &artist)
{
    // Used for two reads, the IDs and the dates added, so both lists describe the same tracks in
    // the same order. Name and artist must both match.
    const QString match = QStringLiteral("(every track of library playlist 1 of source 1 whose name is ") + quoted(name)
        + QStringLiteral(" and artist is ") + quoted(artist) + QLatin1Char(')');
    // With no match both lists stay empty and the script returns an empty text. With one match the
    // loop from 2 to 1 doesn't run and item 1 is returned. The comparison is strict, so of two
    // tracks added at the same moment the first in the list is kept.
    return lines({
        QStringLiteral("-- No match makes these throw (-1728), not return an empty list. The newest is picked"),
        QStringLiteral("-- outside the Music block: there `count` would go to Music (refused in the sandbox)."),
        QStringLiteral("set foundIDs to {}"),
        QStringLiteral("set addedDates to {}"),
        QStringLiteral("tell application \"Music\""),
        QStringLiteral("    try"),
        QStringLiteral("        set foundIDs to persistent ID of ") + match,
        QStringLiteral("        set addedDates to date added of ") + match,
        QStringLiteral("    end try"),
        QStringLiteral("end tell"),
        QStringLiteral("if (count of foundIDs) = 0 then return \"\""),
        QStringLiteral("set best to 1"),
        QStringLiteral("repeat with i from 2 to count of foundIDs"),
        QStringLiteral("    if item i of addedDates > item best of addedDates then set best to i"),
        QStringLiteral("end repeat"),
        QStringLiteral("return item best of foundIDs"),
    });
}

inline QString currentNameAndArtist()
{
    return QStringLiteral("tell application \"Music\" to return {name of current track, artist of current track}");
}

inline QString duplicateCurrentTrack()
{
    // Source 1 is the library, so this adds the playing song to it.
    return QStringLiteral("tell application \"Music\" to duplicate current track to source 1");
}

// Adds quotes but escapes nothing, so it is meant for IDs and names without quotes or backslashes;
// other text needs quoted(). An empty list gives an empty text, which the callers turn into {}.
inline QString quotedIDs(const QStringList &ids)
{
    QStringList parts;
    for (const QString &id : ids)
        parts.append(QLatin1Char('"') + id + QLatin1Char('"'));
    return parts.join(QStringLiteral(", "));
}

inline QString deleteTracks(const QStringList &persistentIDs)
{
    // Each deletion has its own try block, so an ID that is no longer in the library doesn't stop
    // the rest. The loop variable refers to a list item, and "as text" turns it into the plain ID
    // that the filter compares.
    return lines({QStringLiteral("tell application \"Music\""),
                  QStringLiteral("    repeat with pid in {") + quotedIDs(persistentIDs) + QLatin1Char('}'),
                  QStringLiteral("        try"),
                  QStringLiteral("            delete (every track of library playlist 1 of source 1 whose persistent "
                                 "ID is (pid as text))"),
                  QStringLiteral("        end try"), QStringLiteral("    end repeat"), QStringLiteral("end tell")});
}

inline QString fillPlaylist(const QString &name, const QList<qint64> &databaseIDs)
{
    QStringList ids;
    for (const qint64 id : databaseIDs) {
        // Database IDs start at 1, so 0 or less stands for an unknown one and is left out: 5, 0, 7
        // becomes {5, 7}.
        if (id > 0)
            ids.append(QString::number(id));
    }
    const QString n = QLatin1Char('"') + name + QLatin1Char('"');
    // An existing playlist is emptied and reused, not deleted and made again, so it remains the
    // same playlist in Music. Songs are copied one by one in list order, each in its own try
    // block, and one that can't be copied is passed over. The final count therefore tells the
    // caller how many arrived, which may be fewer than were asked for.
    return lines({
        QStringLiteral("tell application \"Music\""),
        QStringLiteral("    if exists user playlist ") + n + QStringLiteral(" of source 1 then"),
        QStringLiteral("        delete every track of user playlist ") + n + QStringLiteral(" of source 1"),
        QStringLiteral("    else"),
        QStringLiteral("        make new user playlist with properties {name:") + n + QLatin1Char('}'),
        QStringLiteral("    end if"),
        QStringLiteral("    repeat with songID in {") + ids.join(QStringLiteral(", ")) + QLatin1Char('}'),
        QStringLiteral("        try"),
        QStringLiteral("            duplicate (track id (contents of songID) of library playlist 1 of source 1) to "
                       "user playlist ")
            + n + QStringLiteral(" of source 1"),
        QStringLiteral("        end try"),
        QStringLiteral("    end repeat"),
        QStringLiteral("    return count of tracks of user playlist ") + n + QStringLiteral(" of source 1"),
        QStringLiteral("end tell"),
    });
}

// ---- Song metadata ----

inline QString songDetails(const QString &persistentID)
{
    // The reply is a flat list in this order, so a new property is least disruptive at the end.
    QStringList properties;
    for (const char *p : {"name", "artist", "album", "album artist", "composer", "genre", "year", "track number",
                          "track count", "disc number", "disc count", "bpm", "favorited", "disliked", "comment",
                          "duration", "rating", "rating kind", "played count", "played date", "skipped count",
                          "date added", "kind", "bit rate", "sample rate", "cloud status"})
        properties.append(QLatin1String(p) + QStringLiteral(" of t"));
    // The song is looked up once and kept in t, instead of searching the library again for each
    // property.
    return lines({QStringLiteral("tell application \"Music\""),
                  QStringLiteral("    set t to ") + trackSpecifier(persistentID),
                  QStringLiteral("    return {") + properties.join(QStringLiteral(", ")) + QLatin1Char('}'),
                  QStringLiteral("end tell")});
}

// The statements must call the song t, and any values in them must already be script text. They
// run in the given order without a try block, so an error in one stops those after it.
inline QString songStatements(const QString &persistentID, const QStringList &statements)
{
    QStringList all{QStringLiteral("tell application \"Music\""), QStringLiteral("    set t to ") + trackSpecifier(persistentID)};
    for (const QString &statement : statements)
        all.append(QStringLiteral("    ") + statement);
    all.append(QStringLiteral("end tell"));
    return lines(all);
}

// ---- Transport ----

inline QString position()
{
    // The stopped case returns three values too, so the caller can read the reply the same way in
    // both cases: position, duration, playing.
    return lines({QStringLiteral("tell application \"Music\""),
                  QStringLiteral("    if player state is stopped then return {0, 0, false}"),
                  QStringLiteral("    set posNow to player position"),
                  QStringLiteral("    return {posNow, duration of current track, (player state is playing)}"),
                  QStringLiteral("end tell")});
}

// trackStatement has to set t. It runs inside the try block, so a song that can't be found gives
// the same reply as one without artwork: missing value.
inline QString artwork(const QString &trackStatement)
{
    return lines({QStringLiteral("tell application \"Music\""), QStringLiteral("    try"),
                  QStringLiteral("        ") + trackStatement,
                  QStringLiteral("        if (count of artworks of t) is 0 then return missing value"),
                  QStringLiteral("        return raw data of artwork 1 of t"), QStringLiteral("    on error"),
                  QStringLiteral("        return missing value"), QStringLiteral("    end try"),
                  QStringLiteral("end tell")});
}

inline QString artworkByPersistentID(const QString &persistentID)
{
    return artwork(QStringLiteral("set t to (first track of library playlist 1 of source 1 whose persistent ID is \"")
                   + persistentID + QStringLiteral("\")"));
}

inline QString artworkByDatabaseID(qint64 databaseID)
{
    // Uses the library's numeric ID, which needs no search by persistent ID; the caller must have
    // one of at least 1.
    return artwork(QStringLiteral("set t to track id %1 of library playlist 1 of source 1").arg(databaseID));
}

inline QString playPause() { return QStringLiteral("tell application \"Music\" to playpause"); }
inline QString previousTrack() { return QStringLiteral("tell application \"Music\" to previous track"); }
inline QString nextTrack() { return QStringLiteral("tell application \"Music\" to next track"); }

inline QString seek(double seconds)
{
    // A negative position becomes 0.00, and 61.5 becomes 61.50. asprintf writes a decimal point
    // whatever the system language, as AppleScript requires. The upper end isn't limited here.
    return QStringLiteral("tell application \"Music\" to set player position to ")
        + QString::asprintf("%.2f", seconds < 0 ? 0.0 : seconds);
}

inline QString reveal(qint64 databaseID, const QString &persistentID)
{
    // The database ID is preferred; below 1 it counts as unknown and the song is found by its
    // persistent ID.
    const QString specifier = databaseID < 1
        ? QStringLiteral("(first track of library playlist 1 of source 1 whose persistent ID is \"") + persistentID
            + QStringLiteral("\")")
        : QStringLiteral("track id %1 of library playlist 1 of source 1").arg(databaseID);
    // reveal only selects the song inside Music; activate then brings the app to the front.
    return lines({QStringLiteral("tell application \"Music\""), QStringLiteral("    reveal ") + specifier,
                  QStringLiteral("    activate"), QStringLiteral("end tell")});
}

// ---- Twin playlists ----

inline QString twinName(int slot) { return slot == 0 ? QStringLiteral("Tavorin 1") : QStringLiteral("Tavorin 2"); }

// Slots count from 0 but the names from 1: slot 0 is "Tavorin 1", and any other value gives
// "Tavorin 2".
inline QString twinReference(int slot)
{
    return QStringLiteral("user playlist ") + quoted(twinName(slot)) + QStringLiteral(" of source 1");
}

inline QString ensureTwins()
{
    QStringList all{QStringLiteral("tell application \"Music\"")};
    // Music allows several playlists with one name, so the exists test is what lets this script
    // run repeatedly without adding more twins.
    for (int slot : {0, 1}) {
        all.append(QStringLiteral("    if not (exists user playlist ") + quoted(twinName(slot))
                   + QStringLiteral(" of source 1) then make new user playlist with properties {name:")
                   + quoted(twinName(slot)) + QLatin1Char('}'));
    }
    all.append(QStringLiteral("end tell"));
    return lines(all);
}

// Describes one song to copy and the ways to find it. fillTwin() looks at sourcePlaylist first,
// then databaseID, and uses the persistent ID alone when neither is set.
struct FillSong
{
    QString persistentID;
    qint64 databaseID = 0;
    QString sourcePlaylist; // set when the song is copied out of another playlist
};

inline QString fillTwin(int slot, const QList<FillSong> &songs)
{
    // The twin is emptied before the copying starts, so the new list replaces the old one and
    // isn't added to its end.
    QStringList all{QStringLiteral("tell application \"Music\""), QStringLiteral("    set q to ") + twinReference(slot),
                    QStringLiteral("    delete every track of q")};
    for (const FillSong &song : songs) {
        QString copy;
        // A source playlist takes precedence even when a database ID is known, because that number
        // is only used to look in the library playlist. With sourcePlaylist "Mix" and databaseID
        // 42, the song is searched for in Mix by its persistent ID and 42 is ignored.
        if (!song.sourcePlaylist.isEmpty())
            copy = QStringLiteral("duplicate (first track of user playlist \"") + song.sourcePlaylist
                + QStringLiteral("\" of source 1 whose persistent ID is \"") + song.persistentID
                + QStringLiteral("\") to q");
        else if (song.databaseID >= 1)
            copy = QStringLiteral("duplicate (track id %1 of library playlist 1 of source 1) to q").arg(song.databaseID);
        else
            copy = QStringLiteral("duplicate (first track of library playlist 1 of source 1 whose persistent ID is \"")
                + song.persistentID + QStringLiteral("\") to q");
        // One try block per song: a song that can't be copied leaves the twin shorter but doesn't
        // stop the others. The script reports no count, so twinPersistentIDs() is the way to see
        // what arrived.
        all.append(QStringLiteral("    try"));
        all.append(QStringLiteral("        ") + copy);
        all.append(QStringLiteral("    end try"));
    }
    all.append(QStringLiteral("end tell"));
    return lines(all);
}

inline QString twinState()
{
    // All values get defaults first, so the return line works even if a read fails. The two try
    // blocks are separate so that an unreadable current playlist doesn't lose the song and
    // position. slotNo is 1 for slot 0, 2 for slot 1, and 0 when something else plays or nothing
    // does, so a caller must subtract 1 to get back to a slot.
    return lines({
        QStringLiteral("tell application \"Music\""),
        QStringLiteral("    set slotNo to 0"),
        QStringLiteral("    set curID to \"\""),
        QStringLiteral("    set posNow to 0"),
        QStringLiteral("    set durNow to 0"),
        QStringLiteral("    set pState to player state as text"),
        QStringLiteral("    if player state is not stopped then"),
        QStringLiteral("        try"),
        QStringLiteral("            set cp to persistent ID of current playlist"),
        QStringLiteral("            if cp is persistent ID of ") + twinReference(0) + QStringLiteral(" then set slotNo to 1"),
        QStringLiteral("            if cp is persistent ID of ") + twinReference(1) + QStringLiteral(" then set slotNo to 2"),
        QStringLiteral("        end try"),
        QStringLiteral("        try"),
        QStringLiteral("            set curID to persistent ID of current track"),
        QStringLiteral("            set durNow to duration of current track"),
        QStringLiteral("            set posNow to player position"),
        QStringLiteral("        end try"),
        QStringLiteral("    end if"),
        QStringLiteral("    return {slotNo, curID, posNow, durNow, pState, shuffle enabled}"),
        QStringLiteral("end tell"),
    });
}

inline QString playTwin(int slot)
{
    // Shuffle would play the twin out of order. It is turned off after playback has begun, with a
    // short wait so that the new playlist has become the current one.
    return lines({QStringLiteral("tell application \"Music\""), QStringLiteral("    play ") + twinReference(slot),
                  QStringLiteral("    delay 0.5"), QStringLiteral("    set shuffle enabled to false"),
                  QStringLiteral("end tell")});
}

// The step delay: fade ÷ 10 as the shortest decimal text that reads back the same.
inline QString stepDelay(double fade)
{
    char buffer[32];
    // to_chars writes a decimal point in every system language, and 32 characters hold the
    // shortest form of any double. It adds no terminating zero, so the length is passed on below.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, fade / 10.0).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    // A whole number gets a decimal part, so a fade of 10 gives 1.0 and one of 0 gives 0.0. A fade
    // of 2 already reads 0.2 and stays as it is, as does a number in exponent form.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Fades out, changes to the twin, fades in, and then checks that it plays. At volume 50 the way
// down is 45, 40 and so on to 0 in ten steps that together wait for the fade time; the way up is
// 10, 20, 30, 40, 50. A volume below 5 is replaced by restoreVolume, since fading back to it would
// leave the new song almost silent.
inline QString switchTwin(int slot, double fade, int restoreVolume)
{
    // The volume is set once more after the try block, so a failed step can't leave it part of the
    // way down. If nothing plays after that, the twin is started a second time and restarted is
    // true. volumeBefore returns the level found at the start, even when restoreVolume took its
    // place.
    return lines({
        QStringLiteral("tell application \"Music\""),
        QStringLiteral("    set volumeBefore to sound volume"),
        QStringLiteral("    set userVolume to volumeBefore"),
        QStringLiteral("    if userVolume < 5 then set userVolume to %1").arg(restoreVolume),
        QStringLiteral("    try"),
        QStringLiteral("        repeat with k from 1 to 10"),
        QStringLiteral("            set sound volume to (userVolume * (10 - k) / 10)"),
        QStringLiteral("            delay ") + stepDelay(fade),
        QStringLiteral("        end repeat"),
        QStringLiteral("        -- Pause first: ends any crossfade / AutoMix blend in progress, so Music starts"),
        QStringLiteral("        -- the new list cleanly (without it, Music sometimes played the new song silently)."),
        QStringLiteral("        pause"),
        QStringLiteral("        delay 0.15"),
        QStringLiteral("        play ") + twinReference(slot),
        QStringLiteral("        delay 0.4"),
        QStringLiteral("        set shuffle enabled to false"),
        QStringLiteral("        repeat with k from 1 to 5"),
        QStringLiteral("            set sound volume to (userVolume * k / 5)"),
        QStringLiteral("            delay 0.15"),
        QStringLiteral("        end repeat"),
        QStringLiteral("    end try"),
        QStringLiteral("    set sound volume to userVolume"),
        QStringLiteral("    set restarted to false"),
        QStringLiteral("    delay 0.3"),
        QStringLiteral("    if player state is not playing then"),
        QStringLiteral("        play ") + twinReference(slot),
        QStringLiteral("        set restarted to true"),
        QStringLiteral("        delay 0.5"),
        QStringLiteral("    end if"),
        QStringLiteral("    return {volumeBefore, sound volume, (player state is playing), restarted}"),
        QStringLiteral("end tell"),
    });
}

inline QString twinPersistentIDs(int slot)
{
    // The IDs come in playlist order, so the caller can compare them with the list it sent.
    return QStringLiteral("tell application \"Music\" to return persistent ID of every track of ") + twinReference(slot);
}

inline QString existingPlaylists(QStringList names)
{
    // The reply is a row of true and false without names, in sorted order. For "B", "A" the first
    // answer belongs to "A", so the caller has to sort its names the same way.
    names.sort();
    QStringList items;
    for (const QString &name : names)
        items.append(QStringLiteral("exists user playlist ") + quoted(name) + QStringLiteral(" of source 1"));
    return QStringLiteral("tell application \"Music\" to return {") + items.join(QStringLiteral(", ")) + QLatin1Char('}');
}

inline QString restoreVolumeIfLow(int volume)
{
    // Uses the same limit of 5 as switchTwin(). The reply is true only when the volume was
    // changed, so a caller can tell a repair from a volume that was fine.
    return lines({QStringLiteral("tell application \"Music\""), QStringLiteral("    if sound volume < 5 then"),
                  QStringLiteral("        set sound volume to %1").arg(volume), QStringLiteral("        return true"),
                  QStringLiteral("    end if"), QStringLiteral("    return false"), QStringLiteral("end tell")});
}

// ---- Sound check ----

inline QString soundCheckProbe()
{
    // Each group of reads has its own try block and starting values, so one failure leaves the
    // others usable; a position of -1 means it couldn't be read. The two positions are taken 1.2
    // seconds apart: if they are equal, the song isn't moving, even if the player state says it is
    // playing.
    return lines({
        QStringLiteral("set pState to \"\""), QStringLiteral("set songName to \"\""), QStringLiteral("set pos1 to -1"),
        QStringLiteral("set pos2 to -1"), QStringLiteral("set vol to 0"), QStringLiteral("set muted to false"),
        QStringLiteral("set devNames to {}"), QStringLiteral("set onMac to false"),
        QStringLiteral("tell application \"Music\""), QStringLiteral("    try"),
        QStringLiteral("        set pState to player state as string"), QStringLiteral("        set vol to sound volume"),
        QStringLiteral("        set muted to mute"), QStringLiteral("    end try"), QStringLiteral("    try"),
        QStringLiteral("        set songName to name of current track"), QStringLiteral("    end try"),
        QStringLiteral("    try"), QStringLiteral("        set pos1 to player position"), QStringLiteral("    end try"),
        QStringLiteral("    try"),
        QStringLiteral("        set devNames to name of (every AirPlay device whose selected is true)"),
        QStringLiteral("        set onMac to (exists (first AirPlay device whose selected is true and kind is computer))"),
        QStringLiteral("    end try"), QStringLiteral("end tell"), QStringLiteral("delay 1.2"),
        QStringLiteral("tell application \"Music\""), QStringLiteral("    try"),
        QStringLiteral("        set pos2 to player position"), QStringLiteral("    end try"), QStringLiteral("end tell"),
        QStringLiteral("return {pState, songName, pos1, pos2, vol, muted, devNames, onMac}"),
    });
}

// Adds only the steps that are asked for; with none, an empty tell block remains. The restart
// comes last, so that playback resumes with sound on, the volume set and the output chosen.
inline QString soundCheckFix(bool muted, std::optional<int> volume, bool toMac, bool playing)
{
    QString script = QStringLiteral("tell application \"Music\"\n");
    if (muted)
        script += QStringLiteral("set mute to false\n");
    if (volume)
        script += QStringLiteral("set sound volume to %1\n").arg(*volume);
    // The try block lets the restart below still run when the output can't be changed.
    if (toMac)
        script += QStringLiteral("try\nset current AirPlay devices to (every AirPlay device whose kind is computer)\nend try\n");
    if (playing)
        script += QStringLiteral("pause\ndelay 0.3\nplay\n");
    return script + QStringLiteral("end tell\n");
}

// ---- Now playing, backup ----

inline QString nowPlaying()
{
    // A stopped player gives an empty list, otherwise five values. The player state is turned into
    // text because it is a constant of Music's own, not a string.
    return lines({QStringLiteral("tell application \"Music\""),
                  QStringLiteral("    if player state is stopped then return {}"),
                  QStringLiteral("    return {persistent ID of current track, name of current track, artist of current "
                                 "track, album of current track, (player state as text)}"),
                  QStringLiteral("end tell")});
}

inline QString backupRead()
{
    // Gives eight lists in step with each other, one entry per song. The rating kind has to go
    // with the rating, since Music also reports ratings it has worked out itself, and those
    // shouldn't be taken for the user's own.
    return QStringLiteral("tell application \"Music\" to tell library playlist 1 of source 1 to return {persistent ID "
                          "of every track, name of every track, artist of every track, rating of every track, rating "
                          "kind of every track, favorited of every track, disliked of every track, comment of every "
                          "track}");
}

// ---- Guru Discover ----

inline QString guruIDsInLibrary(const QStringList &ids)
{
    // Returns those of the given IDs that the library holds, in the order they were given. An ID
    // listed twice is also returned twice.
    return lines({QStringLiteral("tell application \"Music\""), QStringLiteral("    set found to {}"),
                  QStringLiteral("    repeat with pid in {") + quotedIDs(ids) + QLatin1Char('}'),
                  QStringLiteral("        if (count of (tracks of library playlist 1 of source 1 whose persistent ID is "
                                 "(pid as text))) > 0 then set end of found to (pid as text)"),
                  QStringLiteral("    end repeat"), QStringLiteral("    return found"), QStringLiteral("end tell")});
}

inline QString guruPlaylistTracks(const QString &name)
{
    // A playlist that doesn't exist gives {} instead of a script error. Otherwise the reply is
    // five lists, in which the same position belongs to the same song.
    return lines({QStringLiteral("tell application \"Music\""),
                  QStringLiteral("    if not (exists user playlist \"") + name + QStringLiteral("\" of source 1) then return {}"),
                  QStringLiteral("    tell user playlist \"") + name
                      + QStringLiteral("\" of source 1 to return {persistent ID of every track, name of every track, "
                                       "artist of every track, album of every track, duration of every track}"),
                  QStringLiteral("end tell")});
}

inline QString guruPlaylistCount(const QString &name)
{
    // Gives 0 both for a missing playlist and for an empty one, so this count alone can't tell the
    // two apart.
    return lines({QStringLiteral("tell application \"Music\""),
                  QStringLiteral("    if not (exists user playlist \"") + name + QStringLiteral("\" of source 1) then return 0"),
                  QStringLiteral("    return count of tracks of user playlist \"") + name + QStringLiteral("\" of source 1"),
                  QStringLiteral("end tell")});
}

inline QString guruTidy(const QString &name)
{
    // The deletion must come before the renaming. Renamed first, the kept playlist would start
    // with "Tavorin Discover" and no longer have the excepted name, so it would be deleted with
    // the others. The try block covers only the deletion, so having nothing to delete doesn't
    // prevent the new name.
    return lines({QStringLiteral("tell application \"Music\""), QStringLiteral("    try"),
                  QStringLiteral("        delete (every user playlist of source 1 whose name starts with \"Tavorin "
                                 "Discover\" and name is not \"")
                      + name + QStringLiteral("\")"),
                  QStringLiteral("    end try"),
                  QStringLiteral("    set name of user playlist \"") + name
                      + QStringLiteral("\" of source 1 to \"Tavorin Discover\""),
                  QStringLiteral("end tell")});
}

inline QString guruNextTidy(const QStringList &keep)
{
    // The names are collected before the loop, so deleting playlists doesn't disturb the list
    // being walked. keep holds full names; if it is empty, every playlist whose name starts with
    // "Tavorin Next" is deleted.
    return lines({QStringLiteral("tell application \"Music\""),
                  QStringLiteral("    set keep to {") + quotedIDs(keep) + QLatin1Char('}'),
                  QStringLiteral("    set found to name of (every user playlist of source 1 whose name starts with "
                                 "\"Tavorin Next\")"),
                  QStringLiteral("    repeat with n in found"),
                  QStringLiteral("        if keep does not contain (n as text) then delete (every user playlist of "
                                 "source 1 whose name is (n as text))"),
                  QStringLiteral("    end repeat"), QStringLiteral("end tell")});
}

inline QString previewPause()
{
    // Returns true only if Music was playing and has been paused. The caller should keep that
    // answer, because previewResume() starts playback without checking whether it was on before.
    return QStringLiteral("tell application \"Music\"\n    if player state is playing then\n        pause\n        "
                          "return true\n    end if\n    return false\nend tell");
}

inline QString previewResume() { return QStringLiteral("tell application \"Music\" to play"); }

// ---- Album info ----

struct AlbumSong
{
    // Used when above 0; otherwise albumChanges() finds the song by its persistent ID.
    qint64 databaseID = 0;
    QString persistentID;
};

inline QString albumChanges(const QList<AlbumSong> &songs, const std::optional<QString> &album,
                            const std::optional<QString> &genre, const std::optional<qint64> &year)
{
    // A field without a value is left alone, which differs from an empty text: an empty album is
    // written and clears the field. Album and genre are free text and go through quoted(), while
    // the year is a bare number.
    QStringList setLines;
    if (album)
        setLines.append(QStringLiteral("set album of t to ") + quoted(*album));
    if (genre)
        setLines.append(QStringLiteral("set genre of t to ") + quoted(*genre));
    if (year)
        setLines.append(QStringLiteral("set year of t to %1").arg(*year));
    // The line break and eight spaces match those put after the lookup below, so all the set lines
    // have one indent.
    const QString joined = setLines.join(QStringLiteral("\n        "));
    QStringList blocks;
    for (const AlbumSong &song : songs) {
        const QString reference = song.databaseID > 0
            ? QStringLiteral("track id %1 of library playlist 1 of source 1").arg(song.databaseID)
            : QStringLiteral("(first track of library playlist 1 of source 1 whose persistent ID is \"")
                + song.persistentID + QStringLiteral("\")");
        // Each song gets its own lookup into t followed by the same set lines, so t must be set
        // again before they run. There is no try block: a song that can't be found ends the
        // script, and the songs before it keep their changes.
        blocks.append(QStringLiteral("set t to ") + reference + QStringLiteral("\n        ") + joined);
    }
    return QStringLiteral("tell application \"Music\"\n    ") + blocks.join(QStringLiteral("\n    "))
        + QStringLiteral("\nend tell");
}

} // namespace BridgeScripts
