/*
 * Fills a PlayerModel with a fixed set of songs whose values the tests compare against. song()
 * sets the fields all entries share and fill() adds the few that set one song apart before handing
 * it to the model. The order of the addTrack calls matters, because the tests expect library reads
 * to list the songs in that order, and the numbers 101 to 106 and 201 appear as literals in test
 * scripts.
 */
#pragma once

// A small library for the stand-in's tests: six library items (one of them a music
// video), a song only reachable through a playlist, and the playlists around them.

#include "playermodel.h"

#include <QDateTime>

namespace StandInLibrary {

inline const QString blueMonday = QStringLiteral("A000000000000001");
inline const QString ceremony = QStringLiteral("A000000000000002");
inline const QString heartOfGlass = QStringLiteral("A000000000000003");
inline const QString atomic = QStringLiteral("A000000000000004");
inline const QString video = QStringLiteral("A000000000000005");
inline const QString shortOne = QStringLiteral("A000000000000006");
inline const QString streamed = QStringLiteral("B000000000000001");

// The length 11 is given because the bytes hold a zero; a length taken from the C string would
// stop there.
inline const QByteArray cover = QByteArray("\x89PNG\r\n\x1a\n\x00\x01\xff", 11);

inline QDateTime utc(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

// All songs share one date added, so a search for the newest of two finds a tie unless the test
// adds a later one.
inline MusicTrack song(const QString &pid, qint64 id, const QString &name, const QString &artist, double duration)
{
    MusicTrack t;
    t.persistentID = pid;
    t.databaseID = id;
    t.name = name;
    t.artist = artist;
    t.duration = duration;
    t.dateAdded = utc(2020, 1, 2, 3, 4, 5);
    return t;
}

inline void fill(PlayerModel &model)
{
    MusicTrack a = song(blueMonday, 101, QStringLiteral("Blue Monday"), QStringLiteral("New Order"), 448.5);
    a.albumArtist = QStringLiteral("New Order");
    a.album = QStringLiteral("Power, Corruption & Lies");
    a.genre = QStringLiteral("Synthpop");
    a.year = 1983;
    a.rating = 80;
    a.comment = QStringLiteral("Great [tags: +Pop; ~Synthpop;]");
    a.discNumber = 1;
    a.trackNumber = 3;
    a.cloudStatus = fourCharCodeOf("kMat");
    a.favorited = true;
    a.playedDate = utc(2024, 5, 1);
    a.playedCount = 7;
    model.addTrack(a);

    MusicTrack b = song(ceremony, 102, QStringLiteral("Ceremony"), QStringLiteral("New Order"), 263.1);
    b.album = QStringLiteral("Substance");
    b.year = 1981;
    b.rating = 60;
    // Makes this the one song whose rating kind reads as kRtC.
    b.ratingComputed = true;
    model.addTrack(b);

    MusicTrack c = song(heartOfGlass, 103, QStringLiteral("Heart of Glass"), QStringLiteral("Blondie"), 250.0);
    c.compilation = true;
    c.disliked = true;
    c.cloudStatus = fourCharCodeOf("kErr");
    c.playedDate = utc(2024, 5, 1);
    c.skippedDate = utc(2024, 6, 1);
    model.addTrack(c);

    MusicTrack d = song(atomic, 104, QStringLiteral("Atomic"), QStringLiteral("Blondie"), 280.0);
    d.artworks.append(cover);
    model.addTrack(d);

    MusicTrack e = song(video, 105, QStringLiteral("Video Killed the Radio Star"), QStringLiteral("The Buggles"), 200.0);
    e.mediaKind = fourCharCodeOf("kVdV");
    model.addTrack(e);

    MusicTrack f = song(shortOne, 106, QStringLiteral("Short One"), QStringLiteral("Tester"), 2.0);
    model.addTrack(f);

    MusicTrack g = song(streamed, 201, QStringLiteral("Streamed Song"), QStringLiteral("Someone New"), 180.0);
    g.inLibrary = false;
    model.addTrack(g);
    // Playing this playlist starts with 201, and the next track is then 104.
    model.addPlaylist(QStringLiteral("Tavorin Discover"), {201, 104});
    model.takeLibraryChanged();
}

} // namespace StandInLibrary
