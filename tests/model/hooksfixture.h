#pragma once

// Helpers of the feature hook tests, on top of the model harness: songs with every album
// field, and the status line and save state read as short texts.

#include "modelharness.h"

#include <QUndoStack>

namespace HooksFixture {

// A library song for album tests; the persistent ID is ModelHarness::idOf(index).
struct AlbumSong
{
    int index = 0;
    QString title;
    QString album;
    QString artist = QStringLiteral("Artist");
    QString albumArtist;
    int disc = 0;
    int track = 0;
    bool compilation = false;
    int rating = 0;
    QString genre = QStringLiteral("Pop");
    int year = 2001;
    double duration = 200.0;
};

inline AlbumSong albumSong(int index, const QString &title, const QString &album, const QString &artist,
                           const QString &albumArtist = {}, int disc = 0, int track = 0, bool compilation = false)
{
    AlbumSong song;
    song.index = index;
    song.title = title;
    song.album = album;
    song.artist = artist;
    song.albumArtist = albumArtist;
    song.disc = disc;
    song.track = track;
    song.compilation = compilation;
    return song;
}

inline void addAlbumSong(ModelHarness &h, const AlbumSong &song)
{
    MusicTrack track;
    track.persistentID = ModelHarness::idOf(song.index);
    track.name = song.title;
    track.artist = song.artist;
    track.albumArtist = song.albumArtist;
    track.album = song.album;
    track.genre = song.genre;
    track.year = song.year;
    track.rating = song.rating;
    track.discNumber = song.disc;
    track.trackNumber = song.track;
    track.compilation = song.compilation;
    track.duration = song.duration;
    track.dateAdded = QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);
    h.standIn->model().addTrack(track);
}

// A harness whose library is exactly these songs, loaded.
inline std::unique_ptr<ModelHarness> loadedWith(const QList<AlbumSong> &songs)
{
    auto h = std::make_unique<ModelHarness>(QList<ModelSong>{});
    for (const AlbumSong &song : songs)
        addAlbumSong(*h, song);
    h->load();
    return h;
}

inline QStringList idsOf(const QList<Track> &tracks)
{
    QStringList ids;
    for (const Track &track : tracks)
        ids.append(track.id);
    return ids;
}

inline QStringList idsAt(const QList<int> &indexes)
{
    QStringList ids;
    for (const int index : indexes)
        ids.append(ModelHarness::idOf(index));
    return ids;
}

// The shown status as "kind: title", or "none".
inline QString statusLine(const AppModel &model)
{
    const std::optional<AppStatus> &status = model.status();
    return status ? AppStatus::toRaw(status->kind) + QStringLiteral(": ") + status->title : QStringLiteral("none");
}

inline QString saveStateLine(const AppModel &model)
{
    const QVariantMap state = model.saveStateMap();
    const QString message = state.value(QStringLiteral("message")).toString();
    return state.value(QStringLiteral("state")).toString() + (message.isEmpty() ? QString() : QStringLiteral(": ") + message);
}

} // namespace HooksFixture
