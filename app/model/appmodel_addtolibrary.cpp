/*
 * Adds the playing streamed song to the library and reports how that ended. A request first stops
 * at a warning if the library already holds versions of the song; otherwise a detached coroutine
 * tries the player's own add, then the catalogue when that gives no copy or can't be used.
 * Whatever copy turns up must pass a check against the IDs noted before the add, and only then is
 * it linked to the streamed song and put in its place as the playing track. The work spans many
 * suspensions, so the song is carried by value, and the playing track is compared with it again
 * before it is relied on.
 */
#include "appmodel.h"

#include "applescriptrunner.h"
#include "catalogerror.h"
#include "catalogmatcher.h"
#include "discoverkeys.h"
#include "featureusage.h"
#include "gurudiscover.h"
#include "libraryreader.h"
#include "musicwriter.h"
#include "songidfinder.h"

#include <algorithm>

// Add to Library of the playing streamed song, by the player's own add or through the
// catalogue, and the versions of a song the library already holds.

namespace {

// Case is ignored but nothing else is: "Hello" matches "HELLO", while "Hello (Live)" is another
// song. The album plays no part, so the same title on two albums counts as one song.
bool sameSong(const Track &a, const Track &b)
{
    return a.title.compare(b.title, Qt::CaseInsensitive) == 0 && a.artist.compare(b.artist, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<Track> AppModel::versions(const Track &track) const
{
    QList<Track> found;
    // The index yields IDs only, and one that m_tracks no longer holds is skipped rather than
    // returned as an empty track.
    for (const QString &id : versionIndex().value(Discover::songKey(track.artist, track.title))) {
        const auto song = m_tracks.constFind(id);
        if (song != m_tracks.constEnd())
            found.append(*song);
    }
    // The stable sort keeps the index's order among versions that compare equal.
    std::ranges::stable_sort(found, &AppModel::versionSortsBefore);
    return found;
}

void AppModel::logAdd(const QString &step, const Track &song)
{
    m_engine->log(QStringLiteral("Add to Library \u201C") + song.title + QStringLiteral("\u201D: ") + step);
}

// With ignoringVersions false, existing versions stop the add and are put in the warning instead;
// calling again with true goes ahead regardless. Nothing happens when no streamed song is playing
// or an add is already running.
void AppModel::addToLibrary(bool ignoringVersions)
{
    FeatureUsage::shared().record(FeatureID::addToLibrary);
    if (!m_nowPlaying || !isStreamed(*m_nowPlaying) || m_addState.kind == AddState::Kind::adding)
        return;
    if (!ignoringVersions) {
        const QList<Track> others = versions(*m_nowPlaying);
        if (!others.isEmpty()) {
            setAddVersionsWarning(others);
            return;
        }
    }
    setAddVersionsWarning(std::nullopt);
    // The state must change before the coroutine starts, because the guard above relies on it to
    // turn away a second request.
    setAddState({AddState::Kind::adding, {}});
    detach(addBody(*m_nowPlaying));
}

// Runs the whole add for one song. The model may be destroyed during a co_await, so self is tested
// after each one before members are touched again.
QCoro::Task<> AppModel::addBody(Track song)
{
    QPointer<AppModel> self(this);
    const QString streamedID = song.id;
    // The library's songs of this title and artist before the add: a copy found later
    // counts only when it is new.
    QSet<QString> before;
    for (const Track &t : std::as_const(m_tracks)) {
        if (sameSong(t, song))
            before.insert(t.id);
    }
    std::optional<QString> message;
    std::optional<QString> copy;
    bool viaApple = m_discover->catalogByPID().contains(streamedID);
    if (viaApple) {
        logAdd(QStringLiteral("catalogue ID known: straight to the Apple Music API"), song);
    } else if (!m_nowPlaying || m_nowPlaying->id != streamedID) {
        // The player's own add copies whatever plays now: not this song any more.
        logAdd(QStringLiteral("the player moved on: no add by Music"), song);
        viaApple = true;
    } else {
        try {
            copy = co_await MusicWriter::addCurrentTrackToLibrary(m_clock);
            if (!self)
                co_return;
            logAdd(copy ? QStringLiteral("added by Music") : QStringLiteral("Music's add gave no library copy yet"), song);
        } catch (const Error &error) {
            if (!self)
                co_return;
            if (!isCalledOffByQuit(error))
                logAdd(QStringLiteral("Music's add failed (") + error.description() + u')', song);
        }
        // A failed add also leaves copy empty, so an error and a missing copy both lead on to the
        // catalogue.
        viaApple = !copy;
    }
    if (viaApple) {
        message = co_await addThroughAppleMusic(song);
        if (!self)
            co_return;
        if (message)
            logAdd(*message, song);
        try {
            // An accepted song gets 180 seconds to appear, the 3 minutes named in the log. After a
            // refusal 20 seconds are enough to catch a copy that an earlier add by Music produced
            // late; if one is found, the refusal is dropped and the add counts as a success.
            const int timeout = message ? 20 : 180;
            copy = co_await MusicWriter::findPersistentID(song.title, song.artist, timeout, 3.0, m_clock);
        } catch (const Error &) {
            copy.reset();
        }
        if (!self)
            co_return;
        if (copy && before.contains(*copy))
            copy.reset(); // the library's older copy, not the added one
        if (!copy) {
            if (!message) {
                logAdd(QStringLiteral("no library copy after 3 minutes"), song);
                message = QStringLiteral("Apple Music accepted the song, but it hasn't appeared in your library yet. "
                                         "Check Music in a minute.");
            }
            finishAdd(message, streamedID, song);
            co_return;
        }
    }
    // From here copy is set: both routes either produced an ID or have already returned.
    const std::optional<QString> refused = co_await acceptCopy(*copy, song, before);
    if (!self)
        co_return;
    if (refused) {
        logAdd(*refused, song);
        finishAdd(refused, streamedID, song);
        co_return;
    }
    finishAdd(std::nullopt, streamedID, song);
    flash(QStringLiteral("Added to your library: ") + song.title);
}

// Takes the library copy in, when it is a new copy of this song; otherwise says why not.
QCoro::Task<std::optional<QString>> AppModel::acceptCopy(QString persistentID, Track song, QSet<QString> before)
{
    QPointer<AppModel> self(this);
    // Needed for the player's own add, which can hand back a copy that was there before; the
    // catalogue route has already dropped those.
    if (before.contains(persistentID))
        co_return QStringLiteral("This song was already in your library; no new copy was added.");
    std::optional<Track> read;
    try {
        read = co_await LibraryReader::track(persistentID);
    } catch (const Error &) {
        read.reset();
    }
    // An empty result also means success, so the caller has to test its own self before reading
    // it.
    if (!self)
        co_return std::nullopt;
    // Only a track that was read and differs is refused. If the read failed, the copy is still
    // accepted and the whole library is reloaded below to bring it in.
    if (read && !sameSong(*read, song))
        co_return QStringLiteral("The player had moved on: Music added \u201C") + read->title
            + QStringLiteral("\u201D instead of this song.");
    logAdd(QStringLiteral("in your library"), song);
    if (read)
        insertTrack(*read);
    else
        co_await loadLibrary();
    if (!self)
        co_return std::nullopt;
    // Must come before finishAdd, which uses this link to recognise the library copy as the song
    // that was streaming.
    setLibraryCopy(song.id, persistentID);
    // The reload may not have brought the copy in, and the player may have moved on; in either
    // case the playing track stays as it is.
    if (m_tracks.contains(persistentID) && m_nowPlaying && m_nowPlaying->id == song.id) {
        setNowPlaying(m_tracks.value(persistentID));
        reloadSongMarks();
    }
    m_lookAhead->songChanged(*m_vibeHost);
    m_crowdAhead->songChanged(*this);
    co_return std::nullopt;
}

// Returns nothing when Apple Music accepts the song, otherwise the text to show the user.
// Acceptance doesn't mean the copy is in the library yet, so the caller still has to look for it.
QCoro::Task<std::optional<QString>> AppModel::addThroughAppleMusic(Track song)
{
    QPointer<AppModel> self(this);
    AppleMusicCatalog &catalog = AppleMusicCatalog::shared();
    const bool authorised = co_await catalog.requestAuthorization();
    if (!authorised)
        co_return SongIDFinder::noPermissionText;
    QString catalogID = m_discover->catalogByPID().value(song.id);
    if (catalogID.isEmpty()) {
        QList<CatalogSong> found;
        std::optional<QString> failure;
        try {
            const QString term = CatalogMatcher::searchTerm(song);
            found = co_await catalog.search(term, 10);
        } catch (const CatalogError &error) {
            failure = QStringLiteral("Couldn't search Apple Music (") + error.description() + QStringLiteral(").");
        }
        if (failure)
            co_return failure;
        QList<CatalogCandidate> candidates;
        for (const CatalogSong &s : std::as_const(found))
            candidates.append(s.candidate);
        const auto best = CatalogMatcher::rank(candidates, song);
        // A match below likely is refused, since adding it could put the wrong song in the user's
        // library.
        if (!best || best->confidence < MatchConfidence::likely) {
            if (self)
                logAdd(QStringLiteral("no sure catalogue match among %1 results").arg(found.size()), song);
            co_return QStringLiteral("Couldn't find this exact song in Apple Music. Right-click › Open in Apple Music "
                                     "and add it there.");
        }
        catalogID = best->candidate.id;
    }
    std::optional<QString> refused;
    try {
        co_await catalog.addToLibrary(catalogID);
    } catch (const CatalogError &error) {
        refused = QStringLiteral("Apple Music didn't accept the song (") + error.description() + QStringLiteral(").");
    }
    if (refused)
        co_return refused;
    if (self)
        logAdd(QStringLiteral("Apple Music API accepted catalogue ID ") + catalogID, song);
    co_return std::nullopt;
}

// An empty message means success. While the song still plays, the outcome goes into the add state;
// once another track plays, a failure is flashed with the song's title so it isn't taken to
// concern the new track.
void AppModel::finishAdd(const std::optional<QString> &message, const QString &streamedID, const Track &song)
{
    // The song still plays, as the stream or, after a successful add, as its library copy.
    const bool stillPlaying = m_nowPlaying
        && (m_nowPlaying->id == streamedID || m_libraryCopy.value(streamedID) == m_nowPlaying->id);
    if (stillPlaying) {
        setAddState(message ? AddState{AddState::Kind::failed, *message} : AddState{});
        return;
    }
    if (message)
        flash(song.title + QStringLiteral(": ") + *message);
}
