#pragma once

#include "track.h"

#include <QDateTime>
#include <QString>

// One song of a library care sheet's table, as the sheet took it from the library when
// it loaded: the cells it shows and sorts by, and the song as it was then.
struct CareRow
{
    QString id;
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString status;   // the unavailable songs' reason
    QDateTime added;  // the distant past (1 January of year 1) when the song has none
    qint64 databaseID = 0;
    Track track;

    [[nodiscard]] static CareRow of(const Track &track);
};
