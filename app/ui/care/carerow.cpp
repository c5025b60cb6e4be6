/*
 * Copies a library song into the flat cells a care table sorts and shows.
 */
#include "carerow.h"

CareRow CareRow::of(const Track &track)
{
    CareRow row;
    row.id = track.id;
    row.title = track.title;
    row.artist = track.artist;
    row.album = track.album;
    row.genre = track.genre;
    // Songs without a date thus come before dated ones in ascending order.
    static const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    row.added = track.dateAdded.value_or(distantPast);
    row.databaseID = track.databaseID;
    row.track = track;
    return row;
}
