/*
 * Gives a song its album key, or a key of its own when it names no album.
 */
#include "albumkey.h"

#include "track.h"

QString AlbumKey::of(const Track &track)
{
    if (track.album.isEmpty())
        return QStringLiteral("track:") + track.id;
    const QString &artist = track.albumArtist.isEmpty() ? track.artist : track.albumArtist;
    return (artist + QLatin1Char('|') + track.album).toLower();
}
