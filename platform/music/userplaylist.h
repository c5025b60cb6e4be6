#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// A user playlist: an ordered list of tracks, each entry the database ID of a track the
// model holds. The same track may appear more than once.
struct UserPlaylist
{
    qint64 id = 0;
    QString name;
    QString persistentID;
    QList<qint64> trackIDs;
};
