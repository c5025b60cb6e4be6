/*
 * Gives the library's songs their catalogue identities and keeps them as records in a SongIDStore.
 * A run goes through three stages in order: readLinks takes the matches the library already has,
 * fetchDetails fills in the titles and other data for those identities, and searchSongs looks up
 * by text the songs left without a usable record. The stages talk to each other through the store,
 * above all through matchedTitle: unset means the details were not yet asked for, empty means they
 * were asked for but none came. The phase shows progress and bars a second run, and the pause flag
 * is checked between steps. rematch does the same work for one song.
 */
#include "songidfinder.h"

#include "applemusiccatalog.h"
#include "catalogerror.h"
#include "catalogmatcher.h"
#include "clock.h"
#include "plural.h"
#include "songidstore.h"
#include "weberror.h"

#include <QLocale>
#include <QPointer>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <functional>

Q_LOGGING_CATEGORY(lcSongIDs, "com.velstrad.Tavorin.SongIDs")

namespace {

// Catalogue ids asked for in one request: 1,200 ids go out as 500, 500 and 200.
constexpr qsizetype detailSlice = 500;
constexpr int saveEverySongs = 50;
constexpr int toleratedFailures = 4; // in a row; the next one ends the run
constexpr qint64 retryPauseMs = 1000;

SongIDRecord recordFor(const CatalogSong &song, MatchConfidence confidence, const QDateTime &now)
{
    // Wrapped in an optional only because fillRecord takes one; it is set here, so the dereference
    // below is valid.
    std::optional<SongIDRecord> record = SongIDRecord{};
    record->catalogID = song.candidate.id;
    record->source = SongIDRecord::Source::search;
    record->confidence = confidence;
    record->checkedAt = now;
    SongIDFinder::fillRecord(record, song, now);
    return *record;
}

SongIDRecord notFoundRecord(const QDateTime &now)
{
    // matchedTitle stays unset, and searchSongs skips a song with such a record, so later runs do
    // not search for it again.
    SongIDRecord record;
    record.source = SongIDRecord::Source::search;
    record.notFound = true;
    record.checkedAt = now;
    return record;
}

SongIDRecord libraryRecord(const QString &catalogID, const QDateTime &now)
{
    // matchedTitle is left unset on purpose: together with a catalogue id, that is how
    // fetchDetails recognises a record still in need of details.
    SongIDRecord record;
    record.catalogID = catalogID;
    record.source = SongIDRecord::Source::library;
    record.confidence = MatchConfidence::sure;
    record.checkedAt = now;
    return record;
}

QList<CatalogCandidate> candidatesOf(const QList<CatalogSong> &songs)
{
    QList<CatalogCandidate> list;
    list.reserve(songs.size());
    for (const CatalogSong &song : songs)
        list.append(song.candidate);
    return list;
}

const CatalogSong *songWithID(const QList<CatalogSong> &songs, const QString &id)
{
    // The pointer leads into the caller's list, so it is valid only while that list lives
    // unchanged. With the same id twice, the first one wins.
    const auto found = std::ranges::find_if(songs, [&id](const CatalogSong &s) { return s.candidate.id == id; });
    return found == songs.end() ? nullptr : &*found;
}

// Told from a plain function: a message's category holder is a type of Qt's anonymous
// namespace, which the frame of a coroutine of the finder must not keep.
void warnSongIDs(const QString &message)
{
    qCWarning(lcSongIDs).noquote() << message;
}

} // namespace

SongIDFinder::SongIDFinder(AppleMusicCatalog *catalog, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_catalog(catalog)
    , m_clock(clock)
{
}

void SongIDFinder::setLibrary(std::function<TracksByID()> tracks, std::function<void(const QString &)> log)
{
    m_tracks = std::move(tracks);
    m_log = std::move(log);
}

AppleMusicCatalog &SongIDFinder::catalog() const { return m_catalog ? *m_catalog : AppleMusicCatalog::shared(); }

// Without a library function the library counts as empty, so a run then finds no songs to detail
// or to search for.
TracksByID SongIDFinder::tracks() const { return m_tracks ? m_tracks() : TracksByID(); }

void SongIDFinder::log(const QString &line) const
{
    if (m_log)
        m_log(line);
}

void SongIDFinder::setPhase(const Phase &phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void SongIDFinder::setPauseRequested(bool requested)
{
    if (m_pauseRequested == requested)
        return;
    m_pauseRequested = requested;
    emit pauseRequestedChanged();
}

bool SongIDFinder::isRunning() const
{
    // Idle and failed are both outside this list, so a new run may start after a failure.
    return m_phase.kind == Phase::Kind::readingLibrary || m_phase.kind == Phase::Kind::fetchingDetails
        || m_phase.kind == Phase::Kind::searching;
}

QVariantMap SongIDFinder::phaseMap() const
{
    // Indexed by the enum's number, so the order must match Phase::Kind; a kind added or moved
    // there needs the same change here.
    static const QStringList kinds{QStringLiteral("readingLibrary"), QStringLiteral("fetchingDetails"),
                                   QStringLiteral("searching"), QStringLiteral("failed"), QStringLiteral("idle")};
    return {{QStringLiteral("kind"), kinds.at(int(m_phase.kind))},
            {QStringLiteral("done"), m_phase.done},
            {QStringLiteral("of"), m_phase.of},
            {QStringLiteral("message"), m_phase.message}};
}

void SongIDFinder::fillRecord(std::optional<SongIDRecord> &record, const CatalogSong &song, const QDateTime &now)
{
    // An empty record stays empty. In a set one, the id, source and confidence are left alone, so
    // the same function serves library matches and search results.
    if (!record)
        return;
    record->isrc = song.candidate.isrc;
    record->matchedTitle = song.candidate.title;
    record->matchedArtist = song.candidate.artist;
    record->matchedAlbum = song.candidate.album;
    record->releaseDate = song.releaseDate;
    record->genres = song.genres;
    record->checkedAt = now;
}

// ---- Per-song search.

// The finder can go while a search or a pause waits: past each wait nothing of it is
// touched then (the search ends as cancelled, which no catalogue error handler takes).
namespace {
void throwIfGone(const QPointer<SongIDFinder> &self)
{
    if (!self)
        throw WebError::cancelled();
}
} // namespace

QCoro::Task<QList<CatalogSong>> SongIDFinder::searchWithRetry(QString term, int limit)
{
    const QPointer<SongIDFinder> self(this);
    try {
        co_return co_await catalog().search(term, limit);
    } catch (const CatalogError &) {
        // One more try after a second; its error is the one that counts.
    }
    throwIfGone(self);
    // The pause and the second try stand after the handler because C++ allows no co_await inside a
    // catch block. An error from the second try goes to the caller.
    co_await m_clock->sleep(retryPauseMs);
    throwIfGone(self);
    co_return co_await catalog().search(term, limit);
}

// Searches in two steps: a narrow search of 10 results with the full term, then, unless that gave
// a match of at least likely confidence, a wider one of 25 with the base title alone. A weaker
// match is still accepted at the end if nothing better turns up; with no match at all the result
// is a not-found record. A catalogue error that outlasts the retry is thrown, so "not found" and
// "could not ask" stay apart.
QCoro::Task<SongIDRecord> SongIDFinder::searchRecord(Track track)
{
    const QPointer<SongIDFinder> self(this);
    const QString term = CatalogMatcher::searchTerm(track);
    const QList<CatalogSong> first = co_await searchWithRetry(term, 10);
    throwIfGone(self);
    const auto firstChoice = CatalogMatcher::rank(candidatesOf(first), track);
    if (firstChoice && firstChoice->confidence >= MatchConfidence::likely) {
        if (const CatalogSong *song = songWithID(first, firstChoice->candidate.id))
            co_return recordFor(*song, firstChoice->confidence, m_clock->now());
    }
    QList<CatalogSong> all = first;
    const QString title = CatalogMatcher::baseTitle(track.title);
    const QList<CatalogSong> more = co_await searchWithRetry(title, 25);
    throwIfGone(self);
    all.append(more);
    auto choice = firstChoice;
    // Ranks both result lists together. The second choice wins only with a strictly higher
    // confidence; on a tie the first search's choice stays.
    const auto second = CatalogMatcher::rank(candidatesOf(all), track);
    if (second && (!choice || choice->confidence < second->confidence))
        choice = second;
    if (choice) {
        // Looked up in the joined list, since the choice may come from either search.
        if (const CatalogSong *song = songWithID(all, choice->candidate.id))
            co_return recordFor(*song, choice->confidence, m_clock->now());
    }
    co_return notFoundRecord(m_clock->now());
}

QCoro::Task<> SongIDFinder::rematch(Track track, SongIDStore &store)
{
    QPointer<SongIDStore> guard(&store);
    const QPointer<SongIDFinder> self(this);
    const bool authorised = co_await catalog().requestAuthorization();
    if (!authorised || !self)
        co_return;
    const std::function<void(const QString &)> failed = [this, &track](const QString &why) {
        log(QStringLiteral("Song IDs: re-match failed for ") + track.title + QStringLiteral(": ") + why);
    };
    std::optional<SongIDRecord> found;
    QString error;
    try {
        const auto links = co_await catalog().libraryLinks();
        throwIfGone(self);
        // Matching against a library of just this one track leaves at most its own link.
        const auto linked = AppleMusicCatalog::catalogIDs(links, TracksByID(QList<Track>{track})).value(track.id);
        if (!linked.isEmpty()) {
            const QStringList ids{linked};
            const QList<CatalogSong> songs = co_await catalog().songs(ids, nullptr);
            throwIfGone(self);
            // A link whose song the catalogue does not return leaves found empty, so the text
            // search below takes over.
            if (!songs.isEmpty()) {
                found = libraryRecord(linked, m_clock->now());
                fillRecord(found, songs.first(), m_clock->now());
            }
        }
        if (!found)
            found = co_await searchRecord(track);
    } catch (const CatalogError &caught) {
        error = caught.description();
    }
    if (!found) {
        failed(error); // the song keeps the identity it had
        co_return;
    }
    if (!guard)
        co_return;
    // A not-found record is stored too and replaces the earlier identity; only an error leaves the
    // old one in place.
    store.setRecord(found, track.id);
    store.save();
}

// ---- The run.

QCoro::Task<> SongIDFinder::run(SongIDStore &store, bool search, bool authorize)
{
    if (isRunning())
        co_return;
    // A pause asked for in an earlier run must not stop this one.
    setPauseRequested(false);
    // The phase shows a run from here on, so a second start returns at once even while
    // permission is being checked.
    setPhase({Phase::Kind::readingLibrary, 0, 0, {}});
    // The access check may wait on the keyring; the finder can be gone by its answer.
    const QPointer<SongIDFinder> self(this);
    bool allowed = false;
    if (authorize)
        allowed = co_await catalog().requestAuthorization();
    else
        allowed = co_await catalog().isAuthorized();
    if (!self)
        co_return;
    if (!allowed) {
        setPhase({Phase::Kind::failed, 0, 0, noPermissionText});
        co_return;
    }
    // Taken after the access check, so time spent waiting for permission is not part of the
    // duration in the summary.
    m_startMs = m_clock->monotonicMs();
    m_detailFailures = 0;
    m_firstFailure.reset();
    QPointer<SongIDStore> guard(&store);
    const bool linksRead = co_await readLinks(store);
    // A stage returns false when it has already reported its failure or when the finder or store
    // has gone, so the run must end here without a summary.
    if (!linksRead || !guard)
        co_return;
    const bool detailsFetched = co_await fetchDetails(store);
    if (!detailsFetched || !guard)
        co_return;
    // fetchDetails returns true when paused, so the flag has to be checked again here; the search
    // is skipped but the run still gets its summary.
    if (search && !m_pauseRequested) {
        const bool searched = co_await searchSongs(store);
        if (!searched || !guard)
            co_return;
    }
    finish(store);
}

void SongIDFinder::fail(SongIDStore &store, const QString &message)
{
    // Saves first, so that what the run found before the failure is kept.
    store.save();
    setPhase({Phase::Kind::failed, 0, 0, message});
    log(QStringLiteral("Song IDs failed: ") + message);
}

QCoro::Task<bool> SongIDFinder::readLinks(SongIDStore &store)
{
    QPointer<SongIDFinder> self(this);
    QList<AppleMusicCatalog::LibraryLink> links;
    try {
        // Holds the guarded pointer rather than this, because the catalogue can report progress
        // after the finder has gone.
        const std::function<void(int)> progress = [self](int count) {
            if (self)
                self->setPhase({Phase::Kind::readingLibrary, count, 0, {}});
        };
        links = co_await catalog().libraryLinks(progress);
    } catch (const CatalogError &error) {
        if (self)
            fail(store, error.description());
        co_return false;
    }
    if (!self)
        co_return false;
    const QHash<QString, QString> map = AppleMusicCatalog::catalogIDs(links, tracks());
    const QDateTime now = m_clock->now();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const auto current = store.record(it.key());
        // An unchanged library match is left alone: a fresh record would lose its details and make
        // fetchDetails ask for them again. A search result or a different id is replaced, as the
        // library's link takes precedence.
        if (current && current->catalogID == it.value() && current->source == SongIDRecord::Source::library)
            continue;
        store.setRecord(libraryRecord(it.value(), now), it.key());
    }
    // Counts every link that fits a song, including those already stored.
    log(QStringLiteral("Song IDs: %1 matched by Apple").arg(Plural::count(map.size(), QStringLiteral("song"))));
    co_return true;
}

QCoro::Task<bool> SongIDFinder::fetchDetails(SongIDStore &store)
{
    const TracksByID library = tracks();
    QStringList needing;
    // Picks songs still in the library that have a catalogue id but whose details were never asked
    // for. An empty matchedTitle counts as asked, so such songs are not picked again.
    for (auto it = store.records().cbegin(); it != store.records().cend(); ++it) {
        if (library.contains(it.key()) && it->catalogID && !it->matchedTitle)
            needing.append(it.key());
    }
    // Maps each catalogue id to the songs that share it, so an id is asked for once however many
    // songs have it. The progress total therefore counts ids, not songs.
    const QHash<QString, QStringList> index = store.groupByCatalogID(needing);
    const QStringList ids = index.keys();
    const int total = int(ids.size());
    setPhase({Phase::Kind::fetchingDetails, 0, total, {}});
    for (qsizetype start = 0; start < ids.size(); start += detailSlice) {
        if (m_pauseRequested)
            co_return true; // the run ends with its summary; no search follows
        const QStringList slice = ids.mid(start, detailSlice);
        QStringList failures;
        const QPointer<SongIDFinder> self(this);
        const QList<CatalogSong> songs = co_await catalog().songs(slice, &failures);
        if (!self)
            co_return false;
        if (!failures.isEmpty()) {
            m_detailFailures += int(failures.size());
            if (!m_firstFailure)
                m_firstFailure = failures.first();
            warnSongIDs(QStringLiteral("Song IDs details: %1 failed, e.g. %2").arg(failures.size()).arg(failures.first()));
        }
        const QDateTime now = m_clock->now();
        QSet<QString> returned;
        for (const CatalogSong &song : songs) {
            returned.insert(song.candidate.id);
            for (const QString &pid : index.value(song.candidate.id)) {
                std::optional<SongIDRecord> record = store.record(pid);
                // The store may have changed during the wait, so each record is read anew and one
                // that has gone is skipped.
                if (!record)
                    continue;
                fillRecord(record, song, now);
                store.setRecord(record, pid);
            }
        }
        // Ids the catalogue returned nothing for get an empty but set matchedTitle. This keeps
        // later runs from asking again and hands the songs to searchSongs, which takes an empty
        // title as a reason to search. A title already there is kept.
        for (const QString &id : slice) {
            if (returned.contains(id))
                continue;
            for (const QString &pid : index.value(id)) {
                std::optional<SongIDRecord> record = store.record(pid);
                if (!record || record->matchedTitle)
                    continue;
                record->matchedTitle = QString();
                store.setRecord(record, pid);
            }
        }
        // The slice's real size is used, so the last, shorter one ends exactly at the total: 500,
        // 1,000, then 1,200 of 1,200.
        setPhase({Phase::Kind::fetchingDetails, int(start + slice.size()), total, {}});
        store.save();
    }
    co_return true;
}

QCoro::Task<bool> SongIDFinder::searchSongs(SongIDStore &store)
{
    QList<Track> songs;
    for (const Track &track : tracks()) {
        if (track.title.isEmpty())
            continue;
        const auto record = store.record(track.id);
        // Takes songs with no record and songs whose details came back empty. Songs not found
        // before have a record with an unset title and are left out.
        if (!record || (record->matchedTitle && record->matchedTitle->isEmpty()))
            songs.append(track);
    }
    // A computed rating counts as 0, so songs the user rated come first and are done even if the
    // run is paused early. The stable sort keeps the library's order among equal ratings.
    const std::function<qint64(const Track &)> key = [](const Track &t) { return t.ratingIsComputed ? qint64(0) : t.rating; };
    std::ranges::stable_sort(songs, [&key](const Track &a, const Track &b) { return key(a) > key(b); });
    const int total = int(songs.size());
    setPhase({Phase::Kind::searching, 0, total, {}});
    int failuresInRow = 0;
    QPointer<SongIDStore> guard(&store);
    for (int i = 0; i < total; ++i) {
        // Checked between songs only: a search under way is finished and its result stored before
        // the run pauses.
        if (m_pauseRequested)
            co_return true;
        const Track &song = songs.at(i);
        std::optional<SongIDRecord> record;
        QString error;
        try {
            record = co_await searchRecord(song);
        } catch (const CatalogError &caught) {
            error = caught.description();
        }
        if (!guard)
            co_return false;
        if (record) {
            store.setRecord(record, song.id);
            // Any answer resets the count, a not-found one too, since it shows that the catalogue
            // can be reached.
            failuresInRow = 0;
        } else {
            warnSongIDs(QStringLiteral("Search failed for %1: %2").arg(song.title, error));
            // Checked before counting up: four failures in a row are passed over and the fifth
            // ends the run. A failed song gets no new record, so the next run tries it again.
            if (failuresInRow >= toleratedFailures) {
                fail(store, error);
                co_return false;
            }
            ++failuresInRow;
        }
        setPhase({Phase::Kind::searching, i + 1, total, {}});
        // True at i = 49, 99 and so on, that is after every 50th song; the rest is saved by finish
        // or fail.
        if (i % saveEverySongs == saveEverySongs - 1)
            store.save();
    }
    co_return true;
}

void SongIDFinder::finish(SongIDStore &store)
{
    store.save();
    // The monotonic clock keeps the duration right if the system time is changed during the run.
    // 125 seconds read as "2 min 5 s".
    const qint64 seconds = (m_clock->monotonicMs() - m_startMs) / 1000;
    QString summary = (m_pauseRequested ? QStringLiteral("Paused ") : QStringLiteral("Done "))
        + QLocale().toString(m_clock->now().toLocalTime().time(), QLocale::ShortFormat)
        + QStringLiteral(" (%1 min %2 s)").arg(seconds / 60).arg(seconds % 60);
    // Names the number of ids that failed and the first failure as an example.
    if (m_detailFailures >= 1)
        summary += QStringLiteral("; %1 without details (%2)").arg(m_detailFailures).arg(m_firstFailure.value_or(QString()));
    if (m_lastRun != summary) {
        m_lastRun = summary;
        emit lastRunChanged();
    }
    log(QStringLiteral("Song IDs: ") + summary);
    // Comes last, so the summary is already in place when listeners hear that the phase has
    // changed.
    setPhase({});
}
