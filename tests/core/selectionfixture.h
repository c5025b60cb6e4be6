#pragma once

#include "indexedtrack.h"
#include "track.h"

#include <QTimeZone>

#include <functional>

// Songs for the selection tests: an ID and only what a case changes.
namespace SelectionFixture {

inline Track song(const QString &id, const std::function<void(Track &)> &change = {})
{
    Track track;
    track.id = id;
    track.title = id;
    track.artist = QStringLiteral("Artist ") + id;
    if (change)
        change(track);
    return track;
}

inline IndexedTrack indexed(const Track &track)
{
    return IndexedTrack(track, QTimeZone::utc());
}

inline QDateTime addedIn(int year)
{
    return QDateTime(QDate(year, 6, 1), QTime(12, 0), Qt::UTC);
}

} // namespace SelectionFixture
