#include "appmodel.h"

#include "albumkey.h"
#include "error.h"
#include "featureusage.h"
#include "libraryreader.h"
#include "textrules.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <functional>
#include <limits>

// The album of a song, the genre names of the menus, and the three edits that write to
// the player and can be undone: Album Info, Genre and Song Info. The model changes only
// after the player took the write.

namespace {

// A year as the model keeps it: a positive number, else none.
std::optional<int> yearFrom(std::optional<qint64> value)
{
    if (!value || *value <= 0)
        return std::nullopt;
    return int(std::min<qint64>(*value, std::numeric_limits<int>::max()));
}

// An Error's what() is its description, the text the user reads.
QString descriptionOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// An album save that the player stopped after some of the songs: it says how many of
// them now hold the new values, then why it stopped.
class AlbumSaveStopped : public Error
{
public:
    AlbumSaveStopped(qsizetype changed, qsizetype songs, QString reason)
        : m_changed(changed), m_songs(songs), m_reason(std::move(reason)) {}

    [[nodiscard]] QString description() const override
    {
        return QStringLiteral("Saved to %1 of %2 songs, then stopped: %3").arg(m_changed).arg(m_songs).arg(m_reason);
    }

private:
    qsizetype m_changed;
    qsizetype m_songs;
    QString m_reason;
};

// Whether the song differs from the earlier copy in a field an album save writes.
bool albumFieldsDiffer(const Track &song, const Track &earlier)
{
    return song.album != earlier.album || song.albumArtist != earlier.albumArtist || song.genre != earlier.genre
        || song.year != earlier.year;
}

// The song with the album changes in it.
Track withChanges(Track song, const AlbumChanges &changes)
{
    if (changes.album)
        song.album = *changes.album;
    if (changes.albumArtist)
        song.albumArtist = *changes.albumArtist;
    if (changes.genre)
        song.genre = *changes.genre;
    if (changes.year)
        song.year = yearFrom(changes.year);
    return song;
}

// A Song Info edit with every text empty except the genre: only the genre differs.
SongMetadata::SongEdit genreEdit(const QString &genre)
{
    SongMetadata::SongEdit edit;
    edit.genre = genre;
    return edit;
}

} // namespace

// ---- The album of a song.

QString AppModel::albumKey(const Track &track)
{
    return AlbumKey::of(track);
}

QList<Track> AppModel::songsInAlbumOf(const QString &songID) const
{
    const auto found = m_tracks.constFind(songID);
    if (found == m_tracks.constEnd())
        return {};
    const Track &song = *found;
    if (song.album.isEmpty())
        return {song};
    QList<Track> album;
    if (song.isCompilation) {
        const QString title = song.album.toLower();
        for (const Track &other : m_tracks) {
            if (other.isCompilation && other.album.toLower() == title)
                album.append(other);
        }
    } else {
        const QString key = albumKey(song);
        for (const Track &other : m_tracks) {
            if (!other.isCompilation && !other.album.isEmpty() && albumKey(other) == key)
                album.append(other);
        }
    }
    std::stable_sort(album.begin(), album.end(), [](const Track &a, const Track &b) {
        if (a.discNumber != b.discNumber)
            return a.discNumber < b.discNumber;
        if (a.trackNumber != b.trackNumber)
            return a.trackNumber < b.trackNumber;
        return TextRules::plainTextLess(a.title, b.title);
    });
    return album;
}

QStringList AppModel::genreNames() const
{
    QStringList genres;
    for (const PaletteName &name : m_names) {
        if (name.kind == PaletteName::Kind::genre)
            genres.append(name.name);
    }
    return genres;
}

// ---- Album Info.

QCoro::Task<> AppModel::applyAlbumChanges(QStringList songIDs, AlbumChanges changes)
{
    FeatureUsage::shared().record(FeatureID::albumInfo);
    if (changes.isEmpty())
        co_return;
    QList<Track> before;
    for (const QString &id : std::as_const(songIDs)) {
        if (const auto song = m_tracks.constFind(id); song != m_tracks.constEnd())
            before.append(*song);
    }
    QPointer<AppModel> self(this);
    std::exception_ptr failure;
    try {
        co_await changes.applyScript(before);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        // The player stops at the first song it cannot change and keeps the changes made
        // before it: read the album back so the model shows what the player has.
        if (self)
            co_await rereadAlbum(before);
        // When some songs took the change, the error says how many; else it stands as it is.
        const auto changed = !self ? 0 : std::ranges::count_if(before, [this](const Track &earlier) {
            const auto now = m_tracks.constFind(earlier.id);
            return now != m_tracks.constEnd() && albumFieldsDiffer(*now, earlier);
        });
        if (changed == 0)
            std::rethrow_exception(failure);
        QString reason;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            reason = descriptionOf(error);
        }
        throw AlbumSaveStopped(changed, before.size(), reason);
    }
    if (!self)
        co_return;

    pushUndo(
        QStringLiteral("Album Info"),
        [self, before, changes] {
            if (self)
                detach(self->restoreAlbum(before, changes, true));
        },
        [self, before, changes] {
            if (self)
                detach(self->restoreAlbum(before, changes, false));
        });

    bool genreChanged = false;
    for (const Track &old : std::as_const(before)) {
        // The model's copy now, so that what changed meanwhile (a rating) is kept.
        const auto current = m_tracks.constFind(old.id);
        if (current == m_tracks.constEnd())
            continue;
        const Track changed = withChanges(*current, changes);
        genreChanged = genreChanged || changed.genre != current->genre;
        replaceTrack(changed);
    }
    if (genreChanged)
        rebuildPalette();
}

QCoro::Task<> AppModel::rereadAlbum(QList<Track> songs)
{
    QPointer<AppModel> self(this);
    bool genreChanged = false;
    for (const Track &song : std::as_const(songs)) {
        std::optional<Track> read;
        try {
            read = co_await LibraryReader::track(song.id);
        } catch (const std::exception &) { // the player is gone: nothing better to show
            co_return;
        }
        if (!self)
            co_return;
        const auto current = m_tracks.constFind(song.id);
        if (!read || current == m_tracks.constEnd())
            continue;
        Track shown = *current;
        shown.album = read->album;
        shown.albumArtist = read->albumArtist;
        shown.genre = read->genre;
        shown.year = read->year;
        if (shown != *current) {
            genreChanged = genreChanged || shown.genre != current->genre;
            replaceTrack(shown);
        }
    }
    if (genreChanged)
        rebuildPalette();
}

// Undo writes each song's earlier values of the changed fields back, song by song, and
// stores the song as it was before the save; a failure stops there. Redo writes the
// changes once more.
QCoro::Task<> AppModel::restoreAlbum(QList<Track> songs, AlbumChanges changes, bool undoing)
{
    QPointer<AppModel> self(this);
    try {
        if (undoing) {
            for (const Track &song : std::as_const(songs)) {
                AlbumChanges earlier;
                if (changes.album)
                    earlier.album = song.album;
                if (changes.albumArtist)
                    earlier.albumArtist = song.albumArtist;
                if (changes.genre)
                    earlier.genre = song.genre;
                if (changes.year)
                    earlier.year = song.year.value_or(0);
                const QList<Track> one{song};
                co_await earlier.applyScript(one);
                if (!self)
                    co_return;
                replaceTrack(song);
            }
        } else {
            co_await changes.applyScript(songs);
            if (!self)
                co_return;
            for (const Track &song : std::as_const(songs))
                replaceTrack(withChanges(song, changes));
        }
    } catch (const std::exception &error) {
        if (self)
            setSaveState(SaveState::failed(descriptionOf(error)));
        co_return;
    }
    rebuildPalette();
    setSaveState(SaveState::saved());
}

// ---- Genre.

void AppModel::setGenre(const QString &genre, const QString &songID)
{
    FeatureUsage::shared().record(FeatureID::adoptGenre);
    const auto song = m_tracks.constFind(songID);
    if (song == m_tracks.constEnd() || song->genre == genre)
        return;
    setSaveState(SaveState::saving());
    detach(writeGenre(songID, song->genre, genre, true));
}

QCoro::Task<> AppModel::writeGenre(QString songID, QString from, QString to, bool registerUndo)
{
    QPointer<AppModel> self(this);
    try {
        co_await SongMetadata::save(genreEdit(to), genreEdit(from), songID);
    } catch (const std::exception &error) {
        if (self)
            setSaveState(SaveState::failed(descriptionOf(error)));
        co_return;
    }
    if (!self)
        co_return;
    if (registerUndo) {
        // Undo and redo write the genre back and forth, showing saving on the way.
        const std::function<void(const QString &, const QString &)> swap = [self, songID](const QString &genre, const QString &replaced) {
            if (!self)
                return;
            FeatureUsage::shared().record(FeatureID::adoptGenre);
            self->setSaveState(SaveState::saving());
            detach(self->writeGenre(songID, replaced, genre, false));
        };
        pushUndo(QStringLiteral("Genre"), [swap, from, to] { swap(from, to); }, [swap, from, to] { swap(to, from); });
    }
    if (const auto song = m_tracks.constFind(songID); song != m_tracks.constEnd()) {
        Track changed = *song;
        changed.genre = to;
        replaceTrack(changed);
    }
    rebuildPalette();
    if (const std::optional<Track> shown = selectedTrack(); shown && shown->id == songID)
        reloadSongMarks();
    setSaveState(SaveState::saved());
}

// ---- Song Info.

QCoro::Task<> AppModel::saveSongInfo(SongMetadata::SongEdit edited, SongMetadata::SongEdit original, QString songID)
{
    FeatureUsage::shared().record(FeatureID::songInfo);
    QPointer<AppModel> self(this);
    const std::optional<QString> comment = co_await SongMetadata::save(edited, original, songID);
    if (!self)
        co_return;
    pushUndo(
        QStringLiteral("Song Info"),
        [self, edited, original, songID] {
            if (self)
                detach(self->resaveSongInfo(original, edited, songID));
        },
        [self, edited, original, songID] {
            if (self)
                detach(self->resaveSongInfo(edited, original, songID));
        });
    storeSongInfo(edited, comment, songID);
}

// The write of an undo or redo: no step of its own, and a failure is shown as a save
// that did not happen rather than dropped.
QCoro::Task<> AppModel::resaveSongInfo(SongMetadata::SongEdit edited, SongMetadata::SongEdit original,
                                       QString songID)
{
    FeatureUsage::shared().record(FeatureID::songInfo);
    QPointer<AppModel> self(this);
    std::optional<QString> comment;
    try {
        comment = co_await SongMetadata::save(edited, original, songID);
    } catch (const std::exception &error) {
        if (self)
            setSaveState(SaveState::failed(descriptionOf(error)));
        co_return;
    }
    if (self)
        storeSongInfo(edited, comment, songID);
}

void AppModel::storeSongInfo(const SongMetadata::SongEdit &edited, const std::optional<QString> &comment,
                             const QString &songID)
{
    const auto song = m_tracks.constFind(songID);
    if (song == m_tracks.constEnd())
        return;
    Track changed = *song;
    const bool genreChanged = changed.genre != edited.genre;
    changed.title = edited.title;
    changed.artist = edited.artist;
    changed.album = edited.album;
    changed.albumArtist = edited.albumArtist;
    changed.genre = edited.genre;
    changed.year = yearFrom(SongMetadata::wholeNumber(edited.year));
    changed.trackNumber = SongMetadata::wholeNumber(edited.trackNumber).value_or(0);
    changed.discNumber = SongMetadata::wholeNumber(edited.discNumber).value_or(0);
    if (comment)
        changed.comment = *comment;
    replaceTrack(changed);
    if (genreChanged)
        rebuildPalette();
    if (const std::optional<Track> shown = selectedTrack(); shown && shown->id == songID)
        reloadSongMarks();
}

// ---- For QML.

QVariantList AppModel::songsInAlbumList(const QString &songID) const
{
    QVariantList list;
    for (const Track &track : songsInAlbumOf(songID))
        list.append(trackMap(track));
    return list;
}
