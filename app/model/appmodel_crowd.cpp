/*
 * Runs crowd fetches and turns their scores into engine input and star-rating proposals. A batch
 * or album goes to the shared fetcher, whose callback first refreshes mapping, scores and engine,
 * then adds proposals for the fetched songs; a single song goes to the look-ahead object instead.
 * Proposals wait in one list held by the model until they are applied or dropped, and ratings are
 * written only through writeRating. Coroutines and callbacks hold the model by QPointer and test
 * it after each wait, because the model may be gone by then.
 */
#include "appmodel.h"

#include "applecatalog.h"
#include "clock.h"
#include "featureusage.h"
#include "lastfm.h"
#include "optoutsetting.h"
#include "palettesections.h"
#include "plural.h"
#include "userdefaults.h"

#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// Crowd ratings in the model: the fetch hooks, handing new crowd data to the engine, the
// genre fit, and the rating proposals made from crowd scores.

namespace {

// Proposed stars round the score down, held within one to five.
int proposedStars(double score) { return std::clamp(int(std::floor(score)), 1, 5); }

// Names an album fetch in its messages: a lone song by its quoted title, several songs by the
// asked song's album, or by a count such as "3 songs" when that album is empty.
QString albumLabel(const QList<Track> &songs, const Track &asked)
{
    if (songs.size() == 1)
        return u"\u201C"_s + songs.first().title + u"\u201D"_s;
    if (!asked.album.isEmpty())
        return asked.album;
    return Plural::count(songs.size(), u"song"_s);
}

QStringList idsOf(const QList<Track> &songs)
{
    QStringList ids;
    for (const Track &song : songs)
        ids.append(song.id);
    return ids;
}

} // namespace

// With includeApple the whole scope stays, even songs already checked at Last.fm. Without it those
// songs drop out, while a song that has no record yet stays in.
QList<Track> AppModel::crowdCandidates(ResearchScope scope, bool includeApple) const
{
    QList<Track> candidates = songs(scope);
    if (includeApple)
        return candidates;
    const QHash<QString, CrowdRecord> &records = m_crowd->records();
    candidates.removeIf([&](const Track &song) {
        const auto record = records.constFind(song.id);
        return record != records.constEnd() && record->isLastfmChecked();
    });
    return candidates;
}

void AppModel::startCrowdFetch(ResearchScope scope, int limit, bool includeApple)
{
    FeatureUsage::shared().record(FeatureID::crowdBatch);
    // QList::mid reads a negative length as "everything to the end", so a limit of -1 is raised to
    // 0 and gives an empty batch rather than the full list.
    const QList<Track> batch = crowdCandidates(scope, includeApple).mid(0, qMax(limit, 0));
    const QList<Track> calibration = CrowdFetcher::calibrationSongs(m_tracks.values(), *m_crowd);
    QPointer<AppModel> self(this);
    // The callback keeps only the ids, so the proposals made at the end look up each song as the
    // model holds it then.
    const QStringList ids = idsOf(batch);
    m_fetcher->start(batch, calibration, includeApple, m_crowd, [self, ids] {
        if (self)
            self->crowdFetchFinished(ids);
    });
}

void AppModel::resumeCrowdFetch()
{
    QPointer<AppModel> self(this);
    // The ids come from the fetcher, since the model keeps no copy of the batch it started.
    const QStringList ids = m_fetcher->batchIDs();
    m_fetcher->resume(m_crowd, [self, ids] {
        if (self)
            self->crowdFetchFinished(ids);
    });
}

void AppModel::crowdFetchFinished(const QStringList &songIDs)
{
    crowdDataChanged();
    addRatingProposals(songIDs, false);
}

void AppModel::fetchCrowd(const std::optional<QString> &songID, bool album)
{
    FeatureUsage::shared().record(FeatureID::crowdOne);
    if (!songID || !m_tracks.contains(*songID))
        return;
    // Only an album needs the fetcher to be free, and a paused batch counts as busy too. A single
    // song passes, because it goes through the look-ahead.
    if (album && (m_fetcher->state() == CrowdFetcher::State::running || m_fetcher->state() == CrowdFetcher::State::paused)) {
        flash(u"Crowd data is already being fetched (Library › Fetch Crowd Rating & Tags…). Try again when it's done."_s);
        return;
    }
    fetchCrowdWithKey(*songID, album);
}

// Reads the key first, then starts the fetch. Everything checked before the wait may have changed
// after it, so the model, the song and the fetcher's state are tested again.
QCoro::Task<> AppModel::fetchCrowdWithKey(QString songID, bool album)
{
    QPointer<AppModel> self(this);
    // The song shows as fetching from the click: reading the key from the keyring can take
    // seconds on a busy machine.
    QPointer<CrowdLookAhead> ahead = m_crowdAhead;
    if (!album)
        ahead->markAsked(songID);
    LastFm *lastfm = m_fetcher->lastfm();
    std::optional<QString> key;
    if (lastfm)
        key = co_await lastfm->storedKey();
    // A missing Last.fm object leaves the key empty and ends here as well. The mark set before the
    // wait is withdrawn, and the key window opens only if the model and the song still exist.
    if (!self || !m_tracks.contains(songID) || !key) {
        if (!album && ahead)
            ahead->withdraw(songID);
        if (self && m_tracks.contains(songID))
            setShowingLastFMKey(true);
        co_return;
    }
    if (!album) {
        m_crowdAhead->lookUpNow(songID, *this);
        co_return;
    }
    if (m_fetcher->state() == CrowdFetcher::State::running || m_fetcher->state() == CrowdFetcher::State::paused)
        co_return; // a batch began while the key was read
    const QList<Track> songs = songsInAlbumOf(songID);
    const QString label = albumLabel(songs, m_tracks.value(songID));
    const QStringList ids = idsOf(songs);
    m_fetcher->start(songs, {}, true, m_crowd, [self, label, ids] {
        if (!self)
            return;
        self->crowdDataChanged();
        // A paused fetch hands its data on, but its crowd data is not ready yet.
        if (self->m_fetcher->state() != CrowdFetcher::State::paused)
            self->flash(u"Crowd data ready for "_s + label);
        self->addRatingProposals(ids, false);
    });
    // Shows progress about once a second until the fetch pauses or ends. The test of self comes
    // first because the model may be destroyed during the sleep.
    while (self && m_fetcher->state() == CrowdFetcher::State::running) {
        setStatus(AppStatus::make(AppStatus::Kind::working, u"Fetching crowd data for "_s + label + u": "_s + QString::number(m_fetcher->done()) + u" of "_s
                                  + QString::number(m_fetcher->total())));
        co_await m_clock->sleep(1000);
    }
}

// The engine comes last so that it receives maps built after the mapping and the scores were
// refreshed.
void AppModel::crowdDataChanged()
{
    m_crowd->learnMapping(m_tracks);
    m_crowd->recomputeScores(m_tracks);
    m_engine->setCrowd(crowdStarMap(), crowdNameSets());
}

void AppModel::setCrowdAsSongsPlay(bool on)
{
    setCrowdAsSongsPlayWithKey(on);
}

// Turning on needs a stored key: without one the setting stays as it was and the key window opens.
// Turning off skips the key and its wait.
QCoro::Task<> AppModel::setCrowdAsSongsPlayWithKey(bool on)
{
    QPointer<AppModel> self(this);
    if (on) {
        LastFm *lastfm = m_fetcher->lastfm();
        std::optional<QString> key;
        if (lastfm)
            key = co_await lastfm->storedKey();
        if (!self)
            co_return;
        if (!key) {
            setShowingLastFMKey(true);
            co_return;
        }
    }
    m_crowdAhead->setOn(on);
    m_crowdAhead->clearOffer();
    if (on)
        m_crowdAhead->songChanged(*this);
}

std::optional<AppModel::GenreFit> AppModel::genreFit(const QString &songID) const
{
    const auto record = m_crowd->records().constFind(songID);
    const auto song = m_tracks.constFind(songID);
    if (record == m_crowd->records().constEnd() || !record->appleGenre || song == m_tracks.constEnd())
        return std::nullopt;
    GenreMapping::Counts genres;
    for (const PaletteName &name : m_names) {
        // When a genre name occurs twice, the first entry's count is kept.
        if (name.kind == PaletteName::Kind::genre && !genres.contains(name.name))
            genres.insert(name.name, name.count);
    }
    return GenreFit{*record->appleGenre, m_crowd->mapping().fit(*record->appleGenre, song->genre, genres)};
}

QList<SourcedVibe> AppModel::sourcedVibes(const Track &track, const QStringList &vibes) const
{
    const auto sources = m_crowd->tagSources(track);
    if (!sources)
        return {};
    return VibeSuggestions::suggest(sources->songTags, sources->artistTags, vibes, 5, 8.0);
}

// Only an unrated song with a finite score gets a proposal. The stars are rounded down and
// clamped: 3.8 proposes 3, and 0.4 proposes 1, not 0.
std::optional<AppModel::RatingProposal> AppModel::ratingProposal(const QString &songID) const
{
    const auto song = m_tracks.constFind(songID);
    if (song == m_tracks.constEnd() || song->stars() != Stars::unrated)
        return std::nullopt;
    const auto score = m_crowd->scores().constFind(songID);
    if (score == m_crowd->scores().constEnd() || !std::isfinite(*score))
        return std::nullopt;
    return RatingProposal{songID, song->title, song->artist, *score, proposedStars(*score)};
}

std::optional<Stars> AppModel::crowdStars(const QString &songID) const
{
    const auto proposal = ratingProposal(songID);
    return proposal ? starsFromRaw(proposal->stars) : std::nullopt;
}

void AppModel::applyCrowdStars(const QString &songID)
{
    FeatureUsage::shared().record(FeatureID::reviewCrowd);
    const auto stars = crowdStars(songID);
    const auto song = m_tracks.constFind(songID);
    if (!stars || song == m_tracks.constEnd())
        return;
    if (song->stars() != *stars || song->ratingIsComputed)
        writeRating(songID, toRating(*stars), false, u"Rating"_s);
}

// With force the user's setting for the rating table is ignored, as when the proposals were asked
// for directly.
void AppModel::addRatingProposals(const QStringList &songIDs, bool force)
{
    if (!force) {
        if (isTurnedOff(userDefaults().value(u"crowdShowsRatingTable"_s)))
            return;
    }
    QList<RatingProposal> added;
    for (const QString &id : songIDs) {
        if (const auto proposal = ratingProposal(id))
            added.append(*proposal);
    }
    if (added.isEmpty())
        return;
    QList<RatingProposal> proposals = m_ratingProposals;
    for (const RatingProposal &proposal : std::as_const(added)) {
        // The search covers the growing list, so an id given twice is added once, and a proposal
        // already waiting keeps its place and score.
        const bool known = std::any_of(proposals.cbegin(), proposals.cend(), [&](const RatingProposal &p) { return p.id == proposal.id; });
        if (!known)
            proposals.append(proposal);
    }
    setRatingProposals(proposals);
}

void AppModel::proposeRatingsForUnrated()
{
    QStringList ids;
    for (const Track &song : std::as_const(m_tracks)) {
        if (song.stars() == Stars::unrated && m_crowd->scores().contains(song.id))
            ids.append(song.id);
    }
    if (ids.isEmpty()) {
        // Nothing went wrong and nothing was done: told as information, not as a success.
        const AppStatus status = AppStatus::make(AppStatus::Kind::info, u"No unrated songs with a crowd rating. Fetch crowd data first."_s);
        setStatus(status);
        clearStatus(status.id, 4.0);
        return;
    }
    addRatingProposals(ids, true);
}

void AppModel::dropRatingProposals(const QSet<QString> &songIDs)
{
    QList<RatingProposal> proposals = m_ratingProposals;
    proposals.removeIf([&](const RatingProposal &p) { return songIDs.contains(p.id); });
    setRatingProposals(proposals);
}

void AppModel::applyRatingProposals(const QHash<QString, int> &chosen)
{
    FeatureUsage::shared().record(FeatureID::reviewCrowd);
    QList<RatingProposal> proposals = m_ratingProposals;
    // Every chosen song leaves the list before any rating is written, including one that is
    // skipped below because its value is no valid star or its song is gone.
    proposals.removeIf([&](const RatingProposal &p) { return chosen.contains(p.id); });
    setRatingProposals(proposals);
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it) {
        const auto stars = starsFromRaw(it.value());
        const auto song = m_tracks.constFind(it.key());
        if (!stars || song == m_tracks.constEnd())
            continue;
        // A computed rating is written even when its stars match the choice, so that it becomes an
        // explicit one; an equal explicit rating needs no write.
        if (song->stars() != *stars || song->ratingIsComputed)
            writeRating(it.key(), toRating(*stars), false, u"Rating"_s);
    }
    if (!chosen.isEmpty())
        flash(u"Rated "_s + QString::number(chosen.size()) + (chosen.size() == 1 ? u" song"_s : u" songs"_s));
}
