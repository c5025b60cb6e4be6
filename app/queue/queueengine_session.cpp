// The saved session from the engine's side: the snapshot, the restore when the player
// still plays a twin at launch, and the offer and action to resume it otherwise.
#include "queueengine.h"

#include "artworkcache.h"
#include "filterengine.h"
#include "plural.h"

#include <algorithm>

namespace {

// A session saved this long ago (seconds) or longer is no longer offered, and its removed
// songs are forgotten.
constexpr qint64 freshFor = 43200;

QStringList sorted(QStringList ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

QueueEngine::OptionalSession QueueEngine::makeSession(const QMap<QString, QString> &catalogIDs,
                                                      const ArtworkCache *artworkCache) const
{
    if (!m_liveSlot || (m_status.kind != StatusKind::running && m_status.kind != StatusKind::standingBy))
        return std::nullopt;
    QSet<QString> wanted(m_liveList.cbegin(), m_liveList.cend());
    for (const Track &track : m_upcoming)
        wanted.insert(track.id);
    if (m_reviewTracks) {
        for (const Track &track : std::as_const(*m_reviewTracks))
            wanted.insert(track.id);
    }
    if (m_current)
        wanted.insert(m_current->id);

    QueueSession session;
    session.savedAt = now();
    session.liveSlot = *m_liveSlot;
    session.liveList = m_liveList;
    session.idleList = m_idleBuiltFor;
    if (m_current)
        session.currentID = m_current->id;
    session.upcoming = idsOf(m_upcoming);
    session.guruLabel = m_guruLabel;
    session.isReviewList = m_isReviewList;
    if (m_reviewTracks)
        session.reviewList = idsOf(*m_reviewTracks);
    if (m_guruMatches) {
        QList<QueueSession::Match> matches;
        for (const GuruMatch &match : std::as_const(*m_guruMatches))
            matches.append({match.song.id(), match.score, match.reasons});
        session.guruMatches = matches;
    }
    for (auto it = m_reasons.cbegin(); it != m_reasons.cend(); ++it)
        session.reasons.insert(it.key(), it.value());

    // Sorted by ID, so that an unchanged engine always gives the same file. A song that
    // has been added to the library since it was streamed is a library song now: its old
    // outside record is not saved.
    QStringList streamedIDs;
    for (auto it = m_outsideLibrary.cbegin(); it != m_outsideLibrary.cend(); ++it) {
        if (wanted.contains(it.key()) && !inLibrary(it.key()))
            streamedIDs.append(it.key());
    }
    const QMap<QString, QString> sources = TwinQueue::sourcePlaylists();
    for (const QString &id : sorted(streamedIDs)) {
        session.streamed.append(m_outsideLibrary.value(id));
        if (sources.contains(id))
            session.sourcePlaylists.insert(id, sources.value(id));
        if (catalogIDs.contains(id))
            session.catalogIDs.insert(id, catalogIDs.value(id));
        if (artworkCache && artworkCache->remoteURLs().contains(id))
            session.artworkURLs.insert(id, artworkCache->remoteURLs().value(id));
    }
    session.removed = sorted(m_removedThisSession.values());
    session.recentArtists = m_recentArtists;
    session.filter = m_filter;
    return session;
}

qint64 QueueEngine::ageOf(const QueueSession &session) const
{
    return session.savedAt.secsTo(now());
}

// Younger than 12 hours. A save time in the future comes from a clock that cannot be
// trusted, so such a session is not fresh.
bool QueueEngine::isFresh(const QueueSession &session) const
{
    const qint64 age = ageOf(session);
    return age >= 0 && age < freshFor;
}

QString QueueEngine::ageText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral(" min");
    return QString::number(seconds / 3600) + QStringLiteral(" h");
}

QueueEngine::OptionalTracks QueueEngine::resumableSongs(const QueueSession &session) const
{
    if (!isFresh(session))
        return std::nullopt;
    if (!session.filter || *session.filter != m_filter)
        return std::nullopt;
    QHash<QString, Track> streamed;
    for (const Track &track : session.streamed) {
        if (!streamed.contains(track.id))
            streamed.insert(track.id, track);
    }
    // Without a label the saved list came from the filter: only songs that still match.
    const bool onlyMatching = !session.guruLabel;
    const auto matchesNow = [this](const QString &id) {
        const std::optional<qsizetype> position = positionOf(id);
        return position
            && FilterEngine::matches(m_library.at(*position), m_filter, m_nameSections, m_crowdStars,
                                     m_crowdNames, m_originalYears);
    };
    QStringList candidates;
    if (session.currentID)
        candidates.append(*session.currentID);
    candidates += session.upcoming;

    QList<Track> songs;
    QSet<QString> seen;
    for (const QString &id : std::as_const(candidates)) {
        if (songs.size() == m_listSize)
            break; // a longer list can only come from a file this app did not write
        if (seen.contains(id))
            continue;
        seen.insert(id);
        OptionalTrack song = trackFor(id);
        if (!song && streamed.contains(id))
            song = streamed.value(id);
        if (!song)
            continue;
        if (song->lastHeard && *song->lastHeard > session.savedAt)
            continue; // heard since the save
        if (onlyMatching && !matchesNow(id))
            continue;
        if (m_filter.favorite == TriState::exclude && song->favorited)
            continue;
        if (m_filter.disliked == TriState::exclude && song->disliked)
            continue;
        songs.append(*song);
    }
    return songs;
}

std::optional<QueueEngine::ResumeOffer> QueueEngine::resumeOffer() const
{
    if (m_status.kind == StatusKind::running || !m_pendingRestore)
        return std::nullopt;
    const OptionalTracks songs = resumableSongs(*m_pendingRestore);
    if (!songs || songs->isEmpty())
        return std::nullopt;
    return ResumeOffer{int(songs->size()), m_pendingRestore->savedAt, m_pendingRestore->guruLabel};
}

bool QueueEngine::canQueue(const QString &id) const
{
    if (!byID().contains(id))
        return false;
    return inLibrary(id) || TwinQueue::sourcePlaylists().contains(id) || m_liveList.contains(id);
}

void QueueEngine::resume()
{
    const OptionalSession session = m_pendingRestore;
    setPendingRestore(std::nullopt);
    const OptionalTracks songs = session ? resumableSongs(*session) : std::nullopt;
    if (songs && !songs->isEmpty())
        runChained([this, session = *session, songs = *songs] { return resumeSession(session, songs); });
    else
        runChained([this] { return start({}, false); });
}

QList<GuruMatch> QueueEngine::matchesFrom(const QueueSession &session) const
{
    QList<GuruMatch> matches;
    if (!session.guruMatches)
        return matches;
    for (const QueueSession::Match &saved : std::as_const(*session.guruMatches)) {
        if (const std::optional<qsizetype> position = positionOf(saved.id))
            matches.append(GuruMatch{m_library.at(*position), saved.score, saved.reasons});
    }
    return matches;
}

// Puts back the source playlists of the session's streamed songs whose playlists still
// exist; the songs of a deleted playlist cannot be queued any more.
QCoro::Task<> QueueEngine::putBackSourcePlaylists(const QueueSession &session)
{
    const QList<QString> names = session.sourcePlaylists.values();
    const QSet<QString> existing = co_await whileAlive(TwinQueue::existingPlaylists(QSet<QString>(names.cbegin(), names.cend())));
    for (auto it = session.sourcePlaylists.cbegin(); it != session.sourcePlaylists.cend(); ++it) {
        if (existing.contains(it.value()))
            TwinQueue::setSourcePlaylist(it.key(), it.value());
    }
}

QCoro::Task<bool> QueueEngine::restoreSession(QueueSession session, int slot, QString playingID)
{
    if (session.liveSlot != slot && !(session.idleList && *session.idleList == m_liveList)) {
        log(QStringLiteral("Saved session is for another list: following Music."));
        co_return false;
    }
    co_await putBackSourcePlaylists(session);
    for (const Track &song : std::as_const(session.streamed))
        noteOutsideLibrary({song});

    setGuruLabel(session.guruLabel);
    setIsReviewList(session.isReviewList);
    OptionalTracks review;
    if (session.reviewList) {
        QList<Track> tracks;
        for (const QString &id : std::as_const(*session.reviewList)) {
            if (canQueue(id))
                tracks.append(byID().value(id));
        }
        review = tracks;
    }
    setReviewTracks(review);
    const QList<GuruMatch> matches = matchesFrom(session);
    setGuruMatches(session.guruMatches ? OptionalMatches(matches) : std::nullopt);
    if (m_guruLabel && (!m_reviewTracks || m_reviewTracks->isEmpty())
        && (!m_guruMatches || m_guruMatches->isEmpty())) {
        // Nothing of the special list is left.
        clearGuruState();
    }
    TextMap reasons;
    for (auto it = session.reasons.cbegin(); it != session.reasons.cend(); ++it)
        reasons.insert(it.key(), it.value());
    setReasons(reasons);
    setRecentArtists(session.recentArtists);
    if (isFresh(session))
        addRemoved(session.removed);

    setCurrent(trackFor(playingID));
    if (session.currentID == playingID && slot == session.liveSlot) {
        // Still the saved song of the saved list: the saved Up Next wins over the
        // playlist's tail, so edits not yet in the player survive the relaunch. Each song
        // once and no more than a list holds, whatever the file says.
        QList<Track> upcoming;
        QSet<QString> kept;
        for (const QString &id : std::as_const(session.upcoming)) {
            if (upcoming.size() == m_listSize)
                break;
            if (!kept.contains(id) && canQueue(id)) {
                kept.insert(id);
                upcoming.append(byID().value(id));
            }
        }
        setUpcoming(upcoming);
    } else {
        setUpcoming(tracksFor(liveIDs(playingID)));
    }
    log(QStringLiteral("Restored your session from %1 ago%2, %3 up next.")
            .arg(ageText(ageOf(session)), m_guruLabel ? QStringLiteral(": ") + *m_guruLabel : QString(),
                 Plural::count(m_upcoming.size(), QStringLiteral("song"))));
    co_return true;
}

QCoro::Task<> QueueEngine::resumeSession(QueueSession session, QList<Track> songs)
{
    co_await putBackSourcePlaylists(session);
    const QMap<QString, QString> sources = TwinQueue::sourcePlaylists();
    QList<Track> play;
    for (const Track &song : std::as_const(songs)) {
        if (inLibrary(song.id) || sources.contains(song.id))
            play.append(song);
    }
    setGuruLabel(session.guruLabel);
    setIsReviewList(session.isReviewList);
    TextMap reasons;
    for (auto it = session.reasons.cbegin(); it != session.reasons.cend(); ++it)
        reasons.insert(it.key(), it.value());
    setReasons(reasons);
    setRecentArtists(session.recentArtists);
    addRemoved(session.removed);
    const QList<GuruMatch> matches = matchesFrom(session);
    setGuruMatches(session.guruMatches ? OptionalMatches(matches) : std::nullopt);

    const qsizetype resumeAt = session.reviewList && !play.isEmpty() ? session.reviewList->indexOf(play.first().id) : -1;
    if (resumeAt >= 0) {
        // The review list goes on where the session left it.
        const QStringList playIDs = idsOf(play);
        QList<Track> review = play;
        for (const QString &id : session.reviewList->mid(resumeAt)) {
            if (!playIDs.contains(id) && inLibrary(id) && byID().contains(id))
                review.append(byID().value(id));
        }
        setReviewTracks(review);
    } else {
        setReviewTracks(session.isReviewList ? OptionalTracks(play) : std::nullopt);
    }
    if (m_guruLabel && (!m_reviewTracks || m_reviewTracks->isEmpty())
        && (!m_guruMatches || m_guruMatches->isEmpty())) {
        // Nothing of the special list can be played any more (its songs' playlists are
        // gone): an empty review list would make an empty start, so the resume falls
        // back to the filter, as the restore does.
        clearGuruState();
    }
    log(QStringLiteral("Resuming your list from %1 ago%2: %3 of %4 left.")
            .arg(ageText(ageOf(session)), m_guruLabel ? QStringLiteral(" (") + *m_guruLabel + QStringLiteral(")") : QString())
            .arg(play.size())
            .arg(Plural::count(session.upcoming.size() + 1, QStringLiteral("song"))));
    co_await start(play, false);
}
