#pragma once

#include "musiccodes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

// One item of the simulated player: a song (or another media kind) with every property a
// script can read or write. Dates are UTC; an invalid date is the player's missing value.
struct MusicTrack
{
    QString persistentID; // 16 upper-case hexadecimal digits
    qint64 databaseID = 0; // the player's `id`
    QString name;
    QString artist;
    QString albumArtist;
    QString album;
    QString genre;
    QString composer;
    QString comment;
    QString kind; // the file kind as text ("MPEG audio file" …)
    int year = 0;
    int rating = 0; // 0 to 100
    bool ratingComputed = false;
    QDateTime dateAdded;
    int discNumber = 0;
    int discCount = 0;
    int trackNumber = 0;
    int trackCount = 0;
    int bpm = 0;
    double duration = 0.0; // seconds
    bool enabled = true;
    quint32 cloudStatus = 0; // 0: no status (missing value)
    quint32 mediaKind = MusicCodes::mediaSong;
    bool favorited = false;
    bool disliked = false;
    bool compilation = false;
    QDateTime playedDate;
    int playedCount = 0;
    QDateTime skippedDate;
    int skippedCount = 0;
    int bitRate = 0; // kbit/s
    int sampleRate = 0; // Hz
    QList<QByteArray> artworks; // raw image data of artwork 1, 2 …
    bool inLibrary = true; // false: only reachable through a user playlist (a streamed song)

    // The player keeps at most this many UTF-16 code units of a comment.
    static constexpr qsizetype commentLimit = 255;
    // The largest year the player keeps; the library file holds years 0...9999.
    static constexpr int maxYear = 9999;
    // Durations the library file gives are cut to this (seconds: a week); nothing longer
    // is a song, and the player's timers stay in range.
    static constexpr double maxDuration = 7 * 24 * 3600.0;

    // Whether the library file can hold the date: none (missing value), or one in the
    // years 1...9999 (UTC), which is what its ISO 8601 dates can say.
    static bool isStorableDate(const QDateTime &date)
    {
        if (!date.isValid())
            return true;
        const int year = date.toUTC().date().year();
        return year >= 1 && year <= 9999;
    }

    bool isPlayable() const { return enabled && MusicCodes::isPlayableCloudStatus(cloudStatus); }
};
