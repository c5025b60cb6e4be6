/*
 * Turns the JSON of a cloud arrival into changes to the player model. The shape of the arrival is
 * checked before the model is touched, then each named song is resolved to a database ID, from a
 * matching library track or from one newly added. Those IDs, in song order, become the entries of
 * a new playlist; for a lone song they go unused.
 */
#include "cloudarrival.h"

#include "playermodel.h"

#include <QJsonArray>

namespace CloudArrival {

namespace {

// Songs streamed from the catalogue carry the subscription's cloud status.
constexpr quint32 subscriptionStatus = fourCharCodeOf("kSub");

// Missing or wrongly typed fields end up as empty strings or zero, and numbers are clamped: a year
// of -5 becomes 0, as does "1999" sent as a string.
MusicTrack trackOf(const QJsonObject &song)
{
    MusicTrack track;
    track.name = song.value(QLatin1StringView("name")).toString();
    track.artist = song.value(QLatin1StringView("artist")).toString();
    track.album = song.value(QLatin1StringView("album")).toString();
    track.genre = song.value(QLatin1StringView("genre")).toString();
    track.year = qBound(0, song.value(QLatin1StringView("year")).toInt(), MusicTrack::maxYear);
    track.duration = qBound(0.0, song.value(QLatin1StringView("duration")).toDouble(), MusicTrack::maxDuration);
    track.cloudStatus = subscriptionStatus;
    return track;
}

// The library's copy of a song with this name, artist and album, compared without case.
MusicTrack *libraryCopy(PlayerModel &model, const MusicTrack &track)
{
    for (qint64 id : model.libraryTrackIDs()) {
        MusicTrack *t = model.track(id);
        if (t && t->name.compare(track.name, Qt::CaseInsensitive) == 0
            && t->artist.compare(track.artist, Qt::CaseInsensitive) == 0
            && t->album.compare(track.album, Qt::CaseInsensitive) == 0)
            return t;
    }
    return nullptr;
}

} // namespace

bool apply(PlayerModel &model, const QJsonObject &arrival, Outcome *outcome, QString *error)
{
    const QString kind = arrival.value(QLatin1StringView("kind")).toString();
    const QJsonValue songs = arrival.value(QLatin1StringView("songs"));
    if ((kind != u"song" && kind != u"playlist") || !songs.isArray()) {
        if (error)
            *error = QStringLiteral("not an arrival from the cloud");
        return false;
    }
    const bool isPlaylist = kind == u"playlist";
    QList<qint64> entries;
    for (const QJsonValue &value : songs.toArray()) {
        MusicTrack track = trackOf(value.toObject());
        // A nameless song is passed over without failing the arrival: three songs with one unnamed
        // give two entries.
        if (track.name.isEmpty())
            continue;
        // A library song listed twice in a playlist keeps both entries.
        if (MusicTrack *known = libraryCopy(model, track)) {
            entries.append(known->databaseID);
            continue;
        }
        track.inLibrary = !isPlaylist || model.addsPlaylistSongs();
        const MusicTrack &added = model.addTrack(track);
        entries.append(added.databaseID);
        if (added.inLibrary && outcome)
            outcome->addedToLibrary.append(added.persistentID);
    }
    if (isPlaylist) {
        const UserPlaylist &playlist = model.addPlaylist(arrival.value(QLatin1StringView("name")).toString(), entries);
        if (outcome)
            outcome->playlistPersistentID = playlist.persistentID;
    }
    // Reached even when no track was added, so an arrival that could be read always marks the
    // library changed.
    model.markLibraryChanged();
    return true;
}

} // namespace CloudArrival
