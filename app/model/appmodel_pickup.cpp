#include "appmodel.h"

#include "libraryreader.h"
#include "plural.h"

#include <QPointer>
#include <QSettings>

// Ratings, favourites, dislikes and Comments changed in the player itself come into the
// model without a full load: for the playing song at each change of song, for the whole
// library when the app becomes active (at most every 15 seconds). Songs this app wrote in
// the last 5 seconds, and the Comments of a song whose tag write still waits, keep the
// app's values.

namespace {

// Told from a plain function: a message's category holder is a type of Qt's anonymous
// namespace, which the frame of a coroutine of the model must not keep.
void tellPickedUp(int count)
{
    qCInfo(appLog, "Picked up %s changed in Music", qUtf8Printable(Plural::count(count, QStringLiteral("song"))));
}

} // namespace

QCoro::Task<> AppModel::pickUpMusicChanges(bool songChanged)
{
    QPointer<AppModel> self(this);
    const QVariant enabled = QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin"))
                                 .value(QStringLiteral("pickUpMusicChanges"));
    if (m_isLoading || m_tracks.isEmpty() || (enabled.typeId() == QMetaType::Bool && !enabled.toBool()))
        co_return;
    QHash<QString, LibraryReader::LiveState> live;
    try {
        if (songChanged) {
            const auto current = co_await LibraryReader::currentLiveState();
            if (!current)
                co_return;
            live.insert(current->first, current->second);
        } else {
            const QDateTime started = now();
            if (m_lastLiveRefresh.msecsTo(started) <= 15'000)
                co_return;
            m_lastLiveRefresh = started;
            emit lastLiveRefreshChanged();
            live = co_await LibraryReader::liveStates();
        }
    } catch (const std::exception &) {
        co_return; // the next change of song or activation tries again
    }
    if (!self)
        co_return;

    const QDateTime cutoff = now().addMSecs(-5000);
    if (m_recentWrites.removeIf([&cutoff](const auto &entry) { return entry.value() <= cutoff; }) > 0)
        emit recentWritesChanged();

    int count = 0;
    bool commentsChanged = false;
    for (auto it = live.cbegin(); it != live.cend(); ++it) {
        const auto song = m_tracks.constFind(it.key());
        if (song == m_tracks.constEnd() || m_recentWrites.contains(it.key()))
            continue;
        const LibraryReader::LiveState &state = it.value();
        const QString &comment = isTagWriteWaiting(it.key()) ? song->comment : state.comment;
        if (song->rating == state.rating && song->ratingIsComputed == state.ratingIsComputed
            && song->favorited == state.favorited && song->disliked == state.disliked && song->comment == comment)
            continue;
        commentsChanged = commentsChanged || song->comment != comment;
        Track changed = *song;
        changed.rating = state.rating;
        changed.ratingIsComputed = state.ratingIsComputed;
        changed.favorited = state.favorited;
        changed.disliked = state.disliked;
        changed.comment = comment;
        replaceTrack(changed);
        ++count;
    }
    if (count == 0)
        co_return;
    if (commentsChanged)
        updatePalette();
    if (const std::optional<Track> shown = selectedTrack(); shown && live.contains(shown->id))
        reloadSongMarks();
    tellPickedUp(count);
}
