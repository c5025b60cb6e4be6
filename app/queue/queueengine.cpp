#include "queueengine.h"

#include "clock.h"
#include "error.h"
#include "featureusage.h"
#include "musicwriter.h"
#include "plural.h"
#include "queueselector.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <future>
#include <utility>

Q_LOGGING_CATEGORY(queueLog, "com.velstrad.Tavorin.Queue")

namespace {

constexpr qsizetype maximumLogLines = 300;
constexpr int defaultRecentlyHeardHours = 12;
constexpr qsizetype artistWindow = 3;
const QString middleDot = QStringLiteral(" \u00B7 ");

// "recentlyHeardHours": an integer (also as text, the way a settings file gives it
// back); anything else counts as absent.
int recentlyHeardHours()
{
    const QVariant value = QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin"))
                               .value(QStringLiteral("recentlyHeardHours"));
    if (!value.isValid())
        return defaultRecentlyHeardHours;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toInt();
    case QMetaType::QString: {
        bool ok = false;
        const int hours = value.toString().trimmed().toInt(&ok);
        return ok ? hours : defaultRecentlyHeardHours;
    }
    default:
        return defaultRecentlyHeardHours;
    }
}

QString songLine(const Track &track)
{
    return track.title + middleDot + track.artist;
}

// Songs per run of index entries made on a thread of its own.
constexpr qsizetype songsPerRun = 16384;

// The index entries of the songs read from `from` to `to`. A song read again exactly as
// held keeps its entry, found at its old position when the IDs stand as before (sameIDs),
// else by its ID; the other entries are made anew.
struct EntryRun
{
    QList<IndexedTrack> songs;
    std::vector<quint32> renewed; // with sameIDs: the positions of the entries made anew
};

EntryRun entriesFor(const QList<Track> &tracks, qsizetype from, qsizetype to, const QList<IndexedTrack> &held,
                    const SongPositions &heldPositions, bool sameIDs)
{
    // A time zone of the run's own: runs may work on several threads at once.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    EntryRun run;
    run.songs.reserve(to - from);
    for (qsizetype p = from; p < to; ++p) {
        const Track &track = tracks.at(p);
        const IndexedTrack *entry = nullptr;
        if (sameIDs) {
            entry = &held.at(p);
        } else if (const std::optional<qsizetype> at = heldPositions.find(held, track.id)) {
            entry = &held.at(*at);
        }
        if (entry && entry->isMadeFrom(track, zone)) {
            run.songs.append(*entry);
            continue;
        }
        run.songs.append(IndexedTrack(track, zone));
        if (sameIDs)
            run.renewed.push_back(quint32(p));
    }
    return run;
}

} // namespace

QueueEngine::QueueEngine(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_random(QRandomGenerator::system()->generate64())
{
    Q_ASSERT(clock);
}

// Only the stored values go: appended operations and sleeping tasks find the engine
// gone and do nothing.
QueueEngine::~QueueEngine() = default;

// ---- Observable setters.

void QueueEngine::setStatus(const Status &status) { assign(m_status, status, &QueueEngine::statusChanged); }
void QueueEngine::setStartsAt(const QDateTime &at) { assign(m_startsAt, at, &QueueEngine::startsAtChanged); }
void QueueEngine::setStarting(const OptionalStarting &starting) { assign(m_starting, starting, &QueueEngine::startingChanged); }
void QueueEngine::setCurrent(const OptionalTrack &track) { assign(m_current, track, &QueueEngine::currentChanged); }
void QueueEngine::setUpcoming(const QList<Track> &tracks) { assign(m_upcoming, tracks, &QueueEngine::upcomingChanged); }
void QueueEngine::setLiveSlot(const OptionalSlot &slot) { assign(m_liveSlot, slot, &QueueEngine::liveSlotChanged); }
void QueueEngine::setLiveList(const QStringList &ids) { assign(m_liveList, ids, &QueueEngine::liveListChanged); }
void QueueEngine::setIdleBuiltFor(const OptionalIDs &ids) { assign(m_idleBuiltFor, ids, &QueueEngine::idleBuiltForChanged); }
void QueueEngine::setGuruLabel(const OptionalText &label) { assign(m_guruLabel, label, &QueueEngine::guruLabelChanged); }
void QueueEngine::setReasons(const TextMap &reasons) { assign(m_reasons, reasons, &QueueEngine::reasonsChanged); }
void QueueEngine::setGuruMatches(const OptionalMatches &matches) { assign(m_guruMatches, matches, &QueueEngine::guruMatchesChanged); }
void QueueEngine::setIsReviewList(bool on) { assign(m_isReviewList, on, &QueueEngine::isReviewListChanged); }
void QueueEngine::setReviewTracks(const OptionalTracks &tracks) { assign(m_reviewTracks, tracks, &QueueEngine::reviewTracksChanged); }
void QueueEngine::setRecentArtists(const QStringList &artists) { assign(m_recentArtists, artists, &QueueEngine::recentArtistsChanged); }
void QueueEngine::setNameSections(const FilterEngine::Sections &sections) { assign(m_nameSections, sections, &QueueEngine::nameSectionsChanged); }
void QueueEngine::setOriginalYears(const FilterEngine::OriginalYears &years) { assign(m_originalYears, years, &QueueEngine::originalYearsChanged); }

void QueueEngine::addRemoved(const QStringList &ids)
{
    IDSet removed = m_removedThisSession;
    for (const QString &id : ids)
        removed.insert(id);
    assign(m_removedThisSession, removed, &QueueEngine::removedThisSessionChanged);
}

void QueueEngine::setPendingRestore(const OptionalSession &session)
{
    if (!session) {
        m_pendingRestore.reset();
        emit pendingRestoreChanged();
        return;
    }
    // The session comes from a file: keep only well-formed persistent IDs, so that none
    // that could change a script reaches the fill.
    QueueSession clean = *session;
    const auto valid = [](const QString &id) { return MusicWriter::isPersistentID(id); };
    const auto validIDs = [&valid](const QStringList &ids) {
        QStringList kept;
        std::copy_if(ids.cbegin(), ids.cend(), std::back_inserter(kept), valid);
        return kept;
    };
    const auto validKeys = [&valid](auto map) {
        for (auto it = map.begin(); it != map.end();)
            it = valid(it.key()) ? std::next(it) : map.erase(it);
        return map;
    };
    clean.liveList = validIDs(clean.liveList);
    if (clean.idleList)
        clean.idleList = validIDs(*clean.idleList);
    if (clean.currentID && !valid(*clean.currentID))
        clean.currentID.reset();
    clean.upcoming = validIDs(clean.upcoming);
    if (clean.reviewList)
        clean.reviewList = validIDs(*clean.reviewList);
    if (clean.guruMatches)
        clean.guruMatches->removeIf([&valid](const QueueSession::Match &match) { return !valid(match.id); });
    clean.reasons = validKeys(clean.reasons);
    clean.streamed.removeIf([&valid](const Track &track) { return !valid(track.id); });
    clean.sourcePlaylists = validKeys(clean.sourcePlaylists);
    clean.catalogIDs = validKeys(clean.catalogIDs);
    clean.artworkURLs = validKeys(clean.artworkURLs);
    clean.removed = validIDs(clean.removed);
    m_pendingRestore = std::move(clean);
    emit pendingRestoreChanged();
}

// ---- The chain.

void QueueEngine::runChained(Operation operation)
{
    m_chain.push_back(std::move(operation));
    if (!m_chainRunning)
        drainChain();
}

// Runs the appended operations one after another until none is left. Operations appended
// while one runs wait their turn; nothing is dropped or merged.
QCoro::Task<> QueueEngine::drainChain()
{
    QPointer<QueueEngine> self(this);
    m_chainRunning = true;
    while (self && !m_chain.empty()) {
        Operation operation = std::move(m_chain.front());
        m_chain.pop_front();
        try {
            co_await operation();
        } catch (const Error &error) {
            if (self)
                fail(error);
        } catch (const std::exception &error) {
            if (self)
                fail(QString::fromUtf8(error.what()));
        }
    }
    if (!self)
        co_return;
    m_chainRunning = false;
    noteIfIdle();
}

void QueueEngine::noteIfIdle()
{
    if (isBusy())
        return;
    // The waiters resume from the event loop, never inside the operation that just
    // ended; a wake-up posted to an engine that is gone is dropped with it.
    if (!m_idleWaiters.empty())
        QMetaObject::invokeMethod(this, &QueueEngine::wakeIdleWaiters, Qt::QueuedConnection);
}

void QueueEngine::wakeIdleWaiters()
{
    // Each waiter checks again and waits anew while the engine is busy.
    const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_idleWaiters, {});
    for (const std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

// Awaiting a signal would not do here: two idle moments in a row post two queued wake-ups,
// and the second would resume a waiter that has already finished.
QCoro::Task<> QueueEngine::settled()
{
    struct IdleAwaiter
    {
        QueueEngine *engine;
        bool await_ready() const noexcept { return !engine->isBusy(); }
        void await_suspend(std::coroutine_handle<> waiter) { engine->m_idleWaiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    while (isBusy())
        co_await IdleAwaiter{this};
}

// ---- Inputs.

void QueueEngine::loadLibrary(const QList<Track> &tracks)
{
    if (!m_libraryLoaded) {
        m_libraryLoaded = true;
        emit libraryLoadedChanged();
    }
    // The entries are made in runs, on threads of their own for a large library.
    const bool sameIDs = sameIDsInOrder(m_library, tracks);
    const qsizetype count = tracks.size();
    const qsizetype runs = std::clamp<qsizetype>(count / songsPerRun, 1, std::max(1, QThread::idealThreadCount()));
    const auto runStart = [count, runs](qsizetype run) { return count * run / runs; };
    std::vector<std::future<EntryRun>> workers;
    for (qsizetype run = 1; run < runs; ++run) {
        workers.push_back(std::async(std::launch::async, entriesFor, std::cref(tracks), runStart(run),
                                     runStart(run + 1), std::cref(m_library), std::cref(m_positions), sameIDs));
    }
    EntryRun made = entriesFor(tracks, 0, runStart(1), m_library, m_positions, sameIDs);
    QList<IndexedTrack> library = std::move(made.songs);
    library.reserve(count);
    std::vector<quint32> renewed = std::move(made.renewed); // with sameIDs: the positions made anew
    for (std::future<EntryRun> &worker : workers) {
        EntryRun run = worker.get();
        library.append(std::move(run.songs));
        renewed.insert(renewed.end(), run.renewed.cbegin(), run.renewed.cend());
    }
    SongPositions positions = sameIDs ? m_positions : SongPositions(library);
    // A song remembered from outside that is now in the library is a library song: the
    // library copy wins, and the saved session no longer carries it as streamed.
    TrackMap outside = m_outsideLibrary;
    for (auto it = outside.begin(); it != outside.end();)
        it = positions.contains(library, it.key()) ? outside.erase(it) : std::next(it);
    const bool indexChanged = !sameIDs && !positions.samePositions(library, m_positions, m_library);
    const bool sameOutside = outside == m_outsideLibrary;

    // The songs by ID are the first song of each ID in the list of entries. With the IDs
    // as before only the renewed songs can differ; otherwise both tables are compared. A
    // song that compares equal to the one held is no change to announce.
    bool songsChanged = false;
    if (sameIDs && sameOutside) {
        for (const quint32 position : renewed) {
            if (positions.find(library, library.at(position).id()) != qsizetype(position))
                continue;
            songsChanged = songsChanged || !(m_library.at(position).track() == library.at(position).track());
        }
    } else {
        songsChanged = !sameSongsByID(byID(), SongsByID(library, positions, outside));
    }
    // The selection index of the songs held is that of the new list where every entry was
    // kept, and needs only the renewed ones changed where few were.
    const bool patchIndex = sameIDs && qsizetype(renewed.size()) <= std::max<qsizetype>(64, tracks.size() / 16);
    SelectionIndex index;
    if (patchIndex) {
        // One song at a time: the index reads the list as it knows it.
        QList<IndexedTrack> stepping = m_library;
        for (const quint32 position : renewed) {
            stepping[position] = library.at(position);
            m_index.replace(stepping, position, m_library.at(position));
        }
    } else {
        index = SelectionIndex(library);
    }

    assign(m_outsideLibrary, outside, &QueueEngine::outsideLibraryChanged);
    m_library = std::move(library);
    m_positions = std::move(positions);
    if (!patchIndex)
        m_index = std::move(index);
    // Positions in the old library mean nothing in the new one.
    m_matchingPositions = SongBits();
    m_matchingRank = SongBitsRank(m_matchingPositions);
    m_matching.reset();
    m_recentlyHeardPositions = PositionSet();
    emit libraryChanged();
    if (indexChanged)
        emit libraryIndexChanged();
    if (songsChanged)
        emit byIDChanged();
    recomputeMatches();
    refreshRecentlyHeard();
}

bool QueueEngine::sameIDsInOrder(const QList<IndexedTrack> &held, const QList<Track> &read)
{
    return std::equal(held.cbegin(), held.cend(), read.cbegin(), read.cend(),
                      [](const IndexedTrack &song, const Track &track) { return song.id() == track.id; });
}

// Whether the songs by ID of two engines' tables are the same: a library song hides a
// song kept from outside under its ID.
bool QueueEngine::sameSongsByID(const SongsByID &songs, const SongsByID &other)
{
    const auto count = [](const SongsByID &of) {
        qsizetype total = of.m_positions->size();
        for (auto it = of.m_outside->cbegin(); it != of.m_outside->cend(); ++it)
            total += of.m_positions->contains(*of.m_library, it.key()) ? 0 : 1;
        return total;
    };
    if (count(songs) != count(other))
        return false;
    // The same number of IDs, each known to the other with the same song.
    const auto known = [&other](const Track &song) {
        const Track *found = other.find(song.id);
        return found && *found == song;
    };
    const QList<IndexedTrack> &library = *songs.m_library;
    for (const quint32 position : songs.m_positions->firsts()) {
        if (!known(library.at(position).track()))
            return false;
    }
    for (auto it = songs.m_outside->cbegin(); it != songs.m_outside->cend(); ++it) {
        if (!songs.m_positions->contains(library, it.key()) && !known(it.value()))
            return false;
    }
    return true;
}

void QueueEngine::setFilter(const FilterState &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit filterChanged();
    recomputeMatches();
    if (m_guruMatches || m_reviewTracks) {
        clearGuruState();
        log(QStringLiteral("Filters changed: Guru or review ended."));
    }
    if (m_pendingStart) {
        // The waiting list is built again from the new matches, its leading songs kept.
        runChained([this, lead = m_pendingStart->lead] { return start(lead, false); });
    }
    rebuildUpNext([this] {
        return QStringLiteral("Filters changed: new list of %1.").arg(Plural::count(m_upcoming.size(), QStringLiteral("song")));
    });
}

void QueueEngine::setOrder(PlayOrder order)
{
    if (order == m_order)
        return;
    m_order = order;
    emit orderChanged();
    if (m_guruMatches || m_reviewTracks)
        return; // applies once the list ends
    rebuildUpNext([order] {
        return order == PlayOrder::inOrder ? QStringLiteral("In order: continuing by artist, album and track.")
                                           : QStringLiteral("Random: Up Next reshuffled.");
    });
}

void QueueEngine::setCrowd(const FilterEngine::CrowdStars &stars, const FilterEngine::CrowdNames &names)
{
    if (stars == m_crowdStars && names == m_crowdNames)
        return;
    assign(m_crowdStars, stars, &QueueEngine::crowdStarsChanged);
    assign(m_crowdNames, names, &QueueEngine::crowdNamesChanged);
    recomputeMatches();
}

void QueueEngine::replace(Track track)
{
    const std::optional<qsizetype> position = positionOf(track.id);
    if (!position)
        return;
    const IndexedTrack previous = m_library.at(*position);
    m_library[*position] = IndexedTrack(track);
    m_index.replace(m_library, *position, previous);
    emit libraryChanged();
    if (previous.track() != track)
        emit byIDChanged();
    if (m_current && m_current->id == track.id)
        setCurrent(track);
    const auto inUpNext = std::find_if(m_upcoming.cbegin(), m_upcoming.cend(),
                                       [&track](const Track &song) { return song.id == track.id; });
    if (inUpNext != m_upcoming.cend()) {
        QList<Track> upcoming = m_upcoming;
        upcoming[inUpNext - m_upcoming.cbegin()] = track;
        setUpcoming(upcoming);
    }
    // A start that waits holds its own copies of the songs it will play: they follow too,
    // or the column would show them as they were, and they would go live so.
    if (m_pendingStart) {
        PendingStart pending = *m_pendingStart;
        const auto follow = [&track](QList<Track> &songs) {
            bool changed = false;
            for (Track &song : songs) {
                if (song.id == track.id && song != track) {
                    song = track;
                    changed = true;
                }
            }
            return changed;
        };
        const bool inList = follow(pending.list);
        const bool inLead = follow(pending.lead);
        if (inList || inLead)
            assign(m_pendingStart, OptionalPendingStart(std::move(pending)), &QueueEngine::pendingStartChanged);
    }
    recomputeMatches();
}

void QueueEngine::upsert(Track track)
{
    if (inLibrary(track.id)) {
        replace(track);
        return;
    }
    m_library.append(IndexedTrack(track));
    m_positions.add(m_library, m_library.size() - 1);
    emit libraryIndexChanged();
    m_index.append(m_library);
    emit libraryChanged();
    emit byIDChanged();
    recomputeMatches();
}

QList<Track> QueueEngine::matchingTracks() const
{
    QList<Track> tracks;
    tracks.reserve(m_matchCount);
    m_matchingPositions.forEach([&](qsizetype position) { tracks.append(m_library.at(position).track()); });
    return tracks;
}

const QList<IndexedTrack> &QueueEngine::matching() const
{
    if (!m_matching) {
        QList<IndexedTrack> songs;
        songs.reserve(m_matchCount);
        m_matchingPositions.forEach([&](qsizetype position) { songs.append(m_library.at(position)); });
        m_matching = std::move(songs);
    }
    return *m_matching;
}

// ---- Matches, recently heard, log, outside songs.

void QueueEngine::recomputeMatches()
{
    m_index.setSources(m_library, m_crowdStars, m_crowdNames, m_originalYears);
    m_matchingPositions = m_index.select(m_filter, m_nameSections);
    m_matchingRank = SongBitsRank(m_matchingPositions);
    m_matching.reset();
    emit matchingChanged();
    assign(m_matchCount, int(m_matchingRank.count()), &QueueEngine::matchCountChanged);
}

void QueueEngine::refreshRecentlyHeard()
{
    const int hours = recentlyHeardHours();
    if (hours < 1) {
        m_recentlyHeardPositions = PositionSet();
        assign(m_recentlyHeard, IDSet(), &QueueEngine::recentlyHeardChanged);
        return;
    }
    qsizetype heardCount = 0;
    SongBits heardBits = m_index.heardAfter(now().addSecs(-qint64(hours) * 3600), &heardCount);
    m_recentlyHeardPositions = PositionSet::fromBits(std::move(heardBits), heardCount);
    IDSet heard;
    m_recentlyHeardPositions.forEach([&](qsizetype position) { heard.insert(m_library.at(position).id()); });
    // A song the library lists twice is heard under both entries.
    if (m_index.hasDuplicateIDs())
        m_recentlyHeardPositions = m_index.positionsOf(m_library, heard);
    assign(m_recentlyHeard, heard, &QueueEngine::recentlyHeardChanged);
    log(QStringLiteral("Recently heard (last %1 h): %2 %3 to the back of the queue.")
            .arg(hours)
            .arg(Plural::count(m_recentlyHeard.size(), QStringLiteral("song")),
                 m_recentlyHeard.size() == 1 ? QStringLiteral("goes") : QStringLiteral("go")));
}

void QueueEngine::log(const QString &text)
{
    m_log.append(now().toLocalTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text);
    if (m_log.size() > maximumLogLines)
        m_log.remove(0, m_log.size() - maximumLogLines);
    emit logChanged();
}

void QueueEngine::noteOutsideLibrary(const QList<Track> &tracks)
{
    bool changed = false;
    for (const Track &track : tracks) {
        if (byID().contains(track.id))
            continue;
        m_outsideLibrary.insert(track.id, track);
        changed = true;
    }
    if (changed) {
        emit outsideLibraryChanged();
        emit byIDChanged();
    }
}

// ---- Up Next list building.

QSet<QString> QueueEngine::excludedFromBuilds() const
{
    QSet<QString> excluded = m_removedThisSession;
    for (const Track &track : m_upcoming)
        excluded.insert(track.id);
    if (m_current)
        excluded.insert(m_current->id);
    return excluded;
}

QList<Track> QueueEngine::buildList(int count, const OptionalTrack &after)
{
    if (count <= 0)
        return {};
    const QSet<QString> excluded = excludedFromBuilds();

    if (m_reviewTracks) {
        QList<Track> list;
        for (const Track &track : std::as_const(*m_reviewTracks)) {
            if (list.size() >= count)
                break;
            if (excluded.contains(track.id) || m_playedThisSession.contains(track.id))
                continue;
            list.append(byID().value(track.id, track));
        }
        return list;
    }

    if (m_guruMatches) {
        // Fresh matches first, then recently heard ones, then songs played in this run.
        QList<GuruMatch> drawn;
        QSet<QString> drawnIDs;
        const auto draw = [&](QSet<QString> excluding) {
            excluding.unite(drawnIDs);
            const QList<GuruMatch> more =
                Guru::pickWeighted(count - drawn.size(), *m_guruMatches, excluding, m_random);
            for (const GuruMatch &match : more)
                drawnIDs.insert(match.song.id());
            drawn.append(more);
        };
        draw(excluded + m_playedThisSession + m_recentlyHeard);
        if (drawn.size() < count)
            draw(excluded + m_playedThisSession);
        if (drawn.size() < count)
            draw(excluded);
        if (drawn.isEmpty())
            return {};
        TextMap reasons = m_reasons;
        QList<Track> list;
        for (const GuruMatch &match : std::as_const(drawn)) {
            reasons.insert(match.song.id(), match.reasons.join(middleDot));
            list.append(byID().value(match.song.id(), match.song.track()));
        }
        setReasons(reasons);
        return list;
    }

    if (m_order == PlayOrder::random) {
        // The removed songs are part of the never-relaxed first set, so the matches can go
        // in as they are.
        const PositionSet never = m_index.positionsOf(m_library, excluded);
        const PositionSet played = m_index.positionsOf(m_library, m_playedThisSession);
        return QueueSelector::tracksAt(
            m_library, QueueSelector::pickRandomAt(count, m_index, m_matchingRank,
                                                   {&never, &played, &m_recentlyHeardPositions}, m_recentArtists,
                                                   artistWindow, m_random));
    }
    return QueueSelector::tracksAt(
        m_library, QueueSelector::pickInOrderAt(count, m_library, m_index, m_matchingPositions, excluded, after));
}

void QueueEngine::refill()
{
    const int need = m_listSize - 1 - int(m_upcoming.size());
    if (need <= 0)
        return;
    const OptionalTrack after = m_upcoming.isEmpty() ? m_current : OptionalTrack(m_upcoming.last());
    const QList<Track> more = buildList(need, after);
    if (!more.isEmpty())
        setUpcoming(m_upcoming + more);
}

void QueueEngine::clearGuruState()
{
    setGuruMatches(std::nullopt);
    setGuruLabel(std::nullopt);
    setReasons({});
    setReviewTracks(std::nullopt);
    setIsReviewList(false);
}

void QueueEngine::endListPlayedThrough()
{
    const bool review = m_reviewTracks.has_value();
    clearGuruState();
    log(review ? QStringLiteral("Review list played through: back to your filters.")
               : QStringLiteral("Guru list played through: back to your filters."));
}

void QueueEngine::rebuildUpNext(const std::function<QString()> &line)
{
    if (m_status.kind != StatusKind::running)
        return;
    setUpcoming({});
    setUpcoming(buildList(m_listSize - 1, m_current));
    emit upNextReplaced();
    if (line)
        log(line());
    scheduleRebuild();
}

// ---- Up Next edits.

void QueueEngine::playNext(Track track)
{
    FeatureUsage::shared().record(FeatureID::playNext);
    noteOutsideLibrary({track});
    QList<Track> upcoming = m_upcoming;
    upcoming.removeIf([&track](const Track &song) { return song.id == track.id; });
    upcoming.prepend(byID().value(track.id, track));
    setUpcoming(upcoming);
    log(QStringLiteral("Play next: ") + songLine(track) + QStringLiteral("."));
    scheduleRebuild();
}

qsizetype QueueEngine::playNext(QList<Track> tracks, QString label)
{
    QList<Track> kept;
    for (const Track &track : tracks) {
        if (track.isEnabled && track.isPlayable)
            kept.append(track);
    }
    if (kept.isEmpty())
        return 0;
    noteOutsideLibrary(kept);
    const QStringList keptIDs = idsOf(kept);
    const QSet<QString> ids(keptIDs.cbegin(), keptIDs.cend());
    QList<Track> upcoming = m_upcoming;
    upcoming.removeIf([&ids](const Track &song) { return ids.contains(song.id); });
    QList<Track> front;
    for (const Track &track : std::as_const(kept))
        front.append(byID().value(track.id, track));
    setUpcoming(front + upcoming);
    log(QStringLiteral("Play next: %1 (%2).").arg(label, Plural::count(kept.size(), QStringLiteral("song"))));
    scheduleRebuild();
    return kept.size();
}

void QueueEngine::playNext(QString id)
{
    FeatureUsage::shared().record(FeatureID::playNext);
    const auto found = std::find_if(m_upcoming.cbegin(), m_upcoming.cend(),
                                    [&id](const Track &song) { return song.id == id; });
    if (found == m_upcoming.cend() || found == m_upcoming.cbegin())
        return;
    QList<Track> upcoming = m_upcoming;
    const Track song = upcoming.takeAt(found - m_upcoming.cbegin());
    upcoming.prepend(song);
    setUpcoming(upcoming);
    log(QStringLiteral("Play next: ") + songLine(song) + QStringLiteral("."));
    scheduleRebuild();
}

void QueueEngine::remove(QString id)
{
    FeatureUsage::shared().record(FeatureID::removeUpNext);
    const auto found = std::find_if(m_upcoming.cbegin(), m_upcoming.cend(),
                                    [&id](const Track &song) { return song.id == id; });
    if (found == m_upcoming.cend())
        return;
    QList<Track> upcoming = m_upcoming;
    const Track song = upcoming.takeAt(found - m_upcoming.cbegin());
    setUpcoming(upcoming);
    addRemoved({id});
    refill();
    log(QStringLiteral("Removed ") + songLine(song) + QStringLiteral("."));
    scheduleRebuild();
}

void QueueEngine::move(const QSet<int> &fromOffsets, int toOffset)
{
    const int count = int(m_upcoming.size());
    const int destination = std::clamp(toOffset, 0, count);
    QList<Track> moved;
    QList<Track> staying;
    int insertAt = 0;
    for (int i = 0; i < count; ++i) {
        if (fromOffsets.contains(i)) {
            moved.append(m_upcoming.at(i));
        } else {
            staying.append(m_upcoming.at(i));
            if (i < destination)
                ++insertAt;
        }
    }
    if (moved.isEmpty())
        return;
    QList<Track> upcoming = staying.mid(0, insertAt) + moved + staying.mid(insertAt);
    setUpcoming(upcoming);
    scheduleRebuild();
}

void QueueEngine::reshuffle()
{
    rebuildUpNext([] { return QStringLiteral("Reshuffled."); });
}

void QueueEngine::applyEditsNow()
{
    if (!m_isEdited)
        return;
    FeatureUsage::shared().record(FeatureID::playNow);
    cancel(m_switchTask);
    runChained([this] { return switchForPlayNow(); });
}

// ---- Guru and review lists.

void QueueEngine::startReviewList(QString label, QList<Track> tracks)
{
    if (tracks.isEmpty())
        return;
    clearGuruState();
    noteOutsideLibrary(tracks);
    setReviewTracks(tracks);
    setGuruLabel(label);
    setIsReviewList(true);
    log(QStringLiteral("Review list: ") + label + QStringLiteral("."));
    if (m_status.kind == StatusKind::running)
        rebuildUpNext({});
    else
        runChained([this] { return startList({}, false, false); });
}

void QueueEngine::endGuru()
{
    if (!m_guruMatches && !m_reviewTracks)
        return;
    clearGuruState();
    log(QStringLiteral("Guru ended: back to your filters."));
    rebuildUpNext({});
}

// ---- Actions of the views.

void QueueEngine::startWaitingNow()
{
    if (!m_pendingStart)
        return;
    // Shown as starting from the click: the chain may still be busy with earlier work.
    setStarting(Starting{m_pendingStart->list, false});
    runChained([this] { return startNow(); });
}

void QueueEngine::startOrResume()
{
    if (resumeOffer()) {
        resume();
        return;
    }
    if (!m_upcoming.isEmpty())
        setStarting(Starting{m_upcoming, m_status.kind == StatusKind::standingBy});
    runChained([this, lead = m_upcoming] { return start(lead, false); });
}

// ---- Helpers.

QueueEngine::OptionalTrack QueueEngine::trackFor(const QString &id) const
{
    if (const Track *found = byID().find(id))
        return *found;
    return std::nullopt;
}

QList<Track> QueueEngine::tracksFor(const QStringList &ids) const
{
    QList<Track> tracks;
    for (const QString &id : ids) {
        if (const Track *found = byID().find(id))
            tracks.append(*found);
    }
    return tracks;
}

QStringList QueueEngine::idsOf(const QList<Track> &tracks)
{
    QStringList ids;
    ids.reserve(tracks.size());
    for (const Track &track : tracks)
        ids.append(track.id);
    return ids;
}

QDateTime QueueEngine::now() const
{
    return m_clock->now();
}

QString QueueEngine::twinName(int slot)
{
    return TwinQueue::names().value(slot);
}

void QueueEngine::cancel(TaskHandle &task)
{
    if (task)
        task->cancelled = true;
}
