/*
 * Works through a queue of songs with one coroutine at a time taking new ones, and writes what
 * Last.fm and the Apple catalogue answer into the crowd store. start fills the queue and launches
 * run; pause cancels nothing but raises the worker number, so the running coroutine stops after
 * its song, and resume launches another on the same queue. Old and new workers share the queue,
 * the counters and the state, and m_worker decides which may go on. fetchOne uses the same two
 * look-ups without touching queue or counters. The static functions choose songs for a batch and
 * estimate its time.
 */
#include "crowdfetcher.h"

#include "albumkey.h"
#include "applecatalog.h"
#include "clock.h"
#include "crowdstore.h"
#include "lastfm.h"
#include "lastfmerror.h"
#include "plural.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QString label(const Track &track) { return track.title + u" · "_s + track.artist; }
} // namespace

CrowdFetcher::CrowdFetcher(LastFm *lastfm, AppleCatalog *catalog, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_lastfm(lastfm)
    , m_catalog(catalog)
    , m_clock(clock)
{
}

// Turning the QPointer into a plain pointer needs the complete type, which the header only
// forward-declares; so this getter and the next are defined here.
LastFm *CrowdFetcher::lastfm() const { return m_lastfm; }

AppleCatalog *CrowdFetcher::catalog() const { return m_catalog; }

void CrowdFetcher::start(const QList<Track> &items, const QList<Track> &calibration, bool apple, CrowdStore *store, Completion completion)
{
    // The completion of an ignored start is not called.
    if (m_state == State::running)
        return;
    m_queue.clear();
    for (const Track &track : calibration)
        m_queue.append({track, false});
    for (const Track &track : items)
        m_queue.append({track, apple});
    m_batchCalibration = int(calibration.size());
    m_batchSongs = int(items.size());
    // Only the songs asked for are listed; calibration songs show up in the batch count and the
    // total, not here.
    m_batchIDs.clear();
    for (const Track &track : items)
        m_batchIDs.append(track.id);
    emit batchChanged();
    m_total = int(m_queue.size());
    m_done = m_appleFound = m_lastfmFound = 0;
    emit progressChanged();
    m_log.clear();
    emit logChanged();
    // Must come before run, which works at once up to its first wait and leaves its loop when the
    // state is not running.
    setState(State::running);
    if (!calibration.isEmpty()) {
        appendLog(u"Calibration: "_s + QString::number(calibration.size())
                  + u" of your rated songs (Last.fm only), so the crowd rating can learn from you."_s);
    }
    // Not "unrated": a scope can hold rated songs too.
    appendLog(u"Fetching "_s + QString::number(items.size()) + (items.size() == 1 ? u" song."_s : u" songs."_s));
    run(store, std::move(completion), ++m_worker);
}

void CrowdFetcher::pause()
{
    // The song in hand is still finished, stored and counted, so the final count can be one above
    // the number logged here.
    if (m_state != State::running)
        return;
    setState(State::paused);
    ++m_worker; // the running worker stops after its song
    appendLog(u"Paused after "_s + QString::number(m_done) + u" of "_s + QString::number(m_total) + u"."_s);
}

void CrowdFetcher::resume(CrowdStore *store, Completion completion)
{
    if (m_state != State::paused)
        return;
    setState(State::running);
    appendLog(u"Resumed."_s);
    // The new number matters when pause and resume both fall within one slow song: the state is
    // running again, and only the number (1 for the old worker, 3 for the new) stops the old one.
    run(store, std::move(completion), ++m_worker);
}

QCoro::Task<> CrowdFetcher::run(QPointer<CrowdStore> store, Completion completion, quint64 worker)
{
    QPointer<CrowdFetcher> self(this);
    // Two workers can be active for a while after a quick pause and resume, until the older one is
    // done with its song.
    ++m_activeWorkers;
    while (self && !m_queue.isEmpty()) {
        if (m_state != State::running || worker != m_worker || !store)
            break;
        // Taken out before the first wait, so an overlapping worker cannot get the same song.
        const Item item = m_queue.takeFirst();
        setCurrentLabel(label(item.track));
        // Starts from the stored record, so facts found earlier survive when a look-up is skipped
        // or fails.
        CrowdRecord record = store->records().value(item.track.id);
        record.fetchedAt = QDateTime::fromSecsSinceEpoch(m_clock->now().toSecsSinceEpoch(), Qt::UTC);
        // A batch asks Apple whenever the genre is missing, however many tries are counted;
        // fetchOne goes by wantsAppleTry instead.
        if (item.apple && !record.appleGenre) {
            const std::optional<QString> genre = co_await appleGenre(item.track, store);
            if (!self)
                co_return;
            record.appleGenre = genre;
            // A failed request counts as a try just as an unknown song does, since both come back
            // as no genre.
            record.appleTries = record.appleTries.value_or(0) + 1;
            if (genre)
                bump(m_appleFound);
        }
        if (!record.isLastfmChecked()) {
            // The failure text can be ignored: fetchLastFM has logged it and, for a missing key,
            // paused the batch.
            co_await fetchLastFM(item.track, &record, store, true);
            if (!self)
                co_return;
        }
        // Counts songs that have numbers, also when these were stored before this batch.
        if (record.listeners)
            bump(m_lastfmFound);
        if (store)
            store->setRecord(record, item.track.id);
        bump(m_done);
        // Saves after songs 20, 40 and so on; the save after the loop covers the rest.
        if (store && m_done % saveEvery == 0)
            store->save();
    }
    if (!self)
        co_return;
    const bool last = --m_activeWorkers == 0;
    if (store)
        store->save();
    // A worker replaced by a resume does not clear the label of the new worker's song, and
    // the batch is finished only when the last worker still on a song is done with it. A
    // paused batch is on no song, whichever worker stops last.
    if (worker == m_worker || m_state == State::paused)
        setCurrentLabel(QString());
    // Every worker that ends its loop calls its own completion, also after a pause, so a call does
    // not mean the batch is finished. The state is still running at this point when the batch ends
    // normally. The callback may delete this object, hence the new test of self below.
    if (completion)
        completion();
    if (self && last && m_queue.isEmpty() && m_state == State::running) {
        setState(State::finished);
        appendLog(u"Done: "_s + Plural::count(m_done, u"song"_s) + u" · Last.fm found "_s + QString::number(m_lastfmFound)
                  + u" · Apple genre found "_s + QString::number(m_appleFound) + u"."_s);
    }
}

// Looks for the genre in the cheapest place first: the album's stored genre, then the album in the
// catalogue, then the song itself. A song without an album goes straight to the song search.
QCoro::Task<std::optional<QString>> CrowdFetcher::appleGenre(Track track, QPointer<CrowdStore> store)
{
    if (!m_catalog || !store)
        co_return std::nullopt;
    QPointer<CrowdFetcher> self(this);
    QPointer<AppleCatalog> catalog = m_catalog;
    if (track.album.isEmpty()) {
        try {
            const auto genre = co_await catalog->songGenre(track.title, track.artist);
            co_return genre ? std::optional<QString>(genre->first) : std::nullopt;
        } catch (const std::exception &) {
            co_return std::nullopt; // silent for a song without an album
        }
    }
    const QString key = AlbumKey::of(track);
    const QString albumArtist = track.albumArtist.isEmpty() ? track.artist : track.albumArtist;
    // Three cases: nothing means the album was never answered, an empty string that the catalogue
    // did not know it, other text is its genre. An empty string skips the album request and leads
    // to the song search.
    const std::optional<QString> stored = store->albumGenre(key);
    if (stored && !stored->isEmpty())
        co_return stored;
    QString failure;
    try {
        if (!stored) {
            const auto album = co_await catalog->albumGenre(track.album, albumArtist);
            // Storing the empty string spares the album's other songs the same vain request. A
            // request that throws stores nothing, so the album is asked again next time.
            if (store && catalog)
                store->setAlbumGenre(key, album ? album->first : QString());
            if (album)
                co_return album->first;
        }
        if (!catalog)
            co_return std::nullopt;
        const auto song = co_await catalog->songGenre(track.title, track.artist);
        co_return song ? std::optional<QString>(song->first) : std::nullopt;
    } catch (const Error &error) {
        failure = error.description();
    } catch (const std::exception &) {
        failure = u"The request failed."_s;
    }
    if (!self)
        co_return std::nullopt;
    appendLog(u"Apple lookup failed for "_s + track.album + u": "_s + failure);
    co_return std::nullopt;
}

// Fills the caller's record step by step and marks it checked only after the last step. An unknown
// song gets no numbers or tags but still counts as checked. After a failure halfway, numbers
// already received stay in the record without the mark.
QCoro::Task<std::optional<QString>> CrowdFetcher::fetchLastFM(Track track, CrowdRecord *record, QPointer<CrowdStore> store, bool batch)
{
    QPointer<CrowdFetcher> self(this);
    QPointer<LastFm> lastfm = m_lastfm;
    QString failure;
    bool noKey = false;
    try {
        // A client that is gone is treated like a missing key, so it pauses a batch too.
        if (!lastfm)
            throw LastFmError::noKey();
        const auto numbers = co_await lastfm->trackInfo(track.artist, track.title);
        if (numbers && lastfm) {
            record->listeners = numbers->listeners;
            record->playcount = numbers->playcount;
            const LastFm::TagMap tags = co_await lastfm->trackTags(track.artist, track.title);
            record->songTags = tags;
        }
        // Compared in lower case, so "ABBA" and "Abba" are one artist and share one request.
        const bool known = store && store->artists().contains(track.artist.toLower());
        if (!known && lastfm) {
            const auto info = co_await lastfm->artistInfo(track.artist);
            if (store)
                store->setArtist(info, track.artist);
        }
        record->lastfmChecked = true;
        co_return std::nullopt;
    } catch (const LastFmError &error) {
        failure = error.description();
        noKey = error.kind() == LastFmError::Kind::noKey;
    } catch (const Error &error) {
        failure = error.description();
    } catch (const std::exception &) {
        failure = u"The request failed."_s;
    }
    // The record lives in the waiting caller, so it can be written even when this object is gone.
    record->lastfmChecked.reset();
    if (!self)
        co_return failure;
    appendLog(u"Last.fm: "_s + label(track) + u": "_s + failure);
    // Only the batch pauses itself: a single song without a key leaves a batch alone.
    if (noKey && batch)
        pause();
    co_return failure;
}

QCoro::Task<std::optional<QString>> CrowdFetcher::fetchOne(Track track, CrowdStore *store)
{
    QPointer<CrowdStore> guard(store);
    QPointer<CrowdFetcher> self(this);
    if (!guard)
        co_return std::nullopt;
    CrowdRecord record = guard->records().value(track.id);
    record.fetchedAt = QDateTime::fromSecsSinceEpoch(m_clock->now().toSecsSinceEpoch(), Qt::UTC);
    if (record.wantsAppleTry()) {
        const std::optional<QString> genre = co_await appleGenre(track, guard);
        if (!self)
            co_return std::nullopt;
        record.appleGenre = genre;
        record.appleTries = record.appleTries.value_or(0) + 1;
    }
    // fetchLastFM clears the mark on failure, so the old value is kept to be put back: a song
    // checked before stays checked when a refresh fails.
    const std::optional<bool> checkedBefore = record.lastfmChecked;
    const std::optional<QString> failure = co_await fetchLastFM(track, &record, guard, false);
    // A failed look-up does not take back what an earlier one found.
    if (failure)
        record.lastfmChecked = checkedBefore;
    if (guard) {
        // Stored after a failure too, so a genre found above is not lost.
        guard->setRecord(record, track.id);
        guard->save();
    }
    co_return failure;
}

QList<Track> CrowdFetcher::unfetched(const QList<Track> &songs, const CrowdStore &store)
{
    const QHash<QString, CrowdRecord> &records = store.records();
    QList<Track> kept;
    for (const Track &song : songs) {
        if (!song.isPlayable)
            continue;
        const auto record = records.constFind(song.id);
        // A song qualifies with no record, without the Last.fm check, or when another Apple try is
        // due. The test for the end must stay ahead of the uses of record.
        if (records.isEmpty() || record == records.constEnd() || !record->isLastfmChecked() || record->wantsAppleTry())
            kept.append(song);
    }
    return kept;
}

QList<Track> CrowdFetcher::calibrationSongs(const QList<Track> &songs, const CrowdStore &store)
{
    const QHash<QString, CrowdRecord> &records = store.records();
    int known = 0;
    QList<Track> candidates;
    for (const Track &song : songs) {
        if (song.stars() == Stars::unrated)
            continue;
        const auto record = records.constFind(song.id);
        // Any rated song with listener numbers counts towards the target, playable or not. One
        // that was checked without a result is neither known nor a candidate.
        if (record != records.constEnd() && record->listeners)
            ++known;
        if (song.isPlayable && (record == records.constEnd() || !record->isLastfmChecked()))
            candidates.append(song);
    }
    if (known >= calibrationTarget)
        return {};
    // Ordering by ID makes the choice independent of the order of the songs passed in.
    std::sort(candidates.begin(), candidates.end(), [](const Track &a, const Track &b) { return a.id < b.id; });
    // With 150 known and 80 candidates the first 50 remain; with 30 candidates all 30 do. The
    // return above keeps the difference positive.
    candidates.resize(std::min<qsizetype>(candidates.size(), calibrationTarget - known));
    return candidates;
}

double CrowdFetcher::estimatedSeconds(const QList<Track> &items, const QList<Track> &calibration, bool apple, const CrowdStore &store)
{
    // Sets, because an album or artist shared by several songs is looked up once. Calibration
    // songs add no albums, as they skip Apple.
    QSet<QString> albums;
    if (apple) {
        for (const Track &song : items) {
            const QString key = AlbumKey::of(song);
            if (!store.albumGenres().contains(key))
                albums.insert(key);
        }
    }
    QSet<QString> artists;
    for (const QList<Track> *list : {&items, &calibration}) {
        for (const Track &song : *list) {
            const QString artist = song.artist.toLower();
            if (!store.artists().contains(artist))
                artists.insert(artist);
        }
    }
    // For 100 songs and 20 calibration songs with 30 new albums and 40 new artists: 60 + 96 + 20 =
    // 176 seconds.
    return 0.5 * double(items.size() + calibration.size()) + 3.2 * double(albums.size()) + 0.5 * double(artists.size());
}

void CrowdFetcher::appendLog(const QString &text)
{
    // The log grows until the next start clears it; resume keeps it, and single fetches add their
    // failures to it.
    m_log.append(m_clock->now().toLocalTime().toString(u"HH:mm:ss"_s) + u"  "_s + text);
    emit logChanged();
}

void CrowdFetcher::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void CrowdFetcher::setCurrentLabel(const QString &label)
{
    if (m_currentLabel == label)
        return;
    m_currentLabel = label;
    emit progressChanged();
}

// Takes one of the progress counters by reference, so no count changes without its signal.
void CrowdFetcher::bump(int &counter)
{
    ++counter;
    emit progressChanged();
}
