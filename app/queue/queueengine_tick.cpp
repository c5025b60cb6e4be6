// Following the player: the tick, the edit state, the rebuild of the idle twin and the
// timed switch before the playing song ends.
#include "queueengine.h"
#include "queuetiming.h"

#include "clock.h"
#include "error.h"

#include <cmath>

namespace {

constexpr qint64 rebuildDelayMs = 1000;
// A switch task with more than this to wait sleeps until shortly before the switch point
// and re-reads the position, so that the final wait is measured fresh.
constexpr double recheckAbove = 8.0;
constexpr double recheckLead = 5.0;
constexpr qsizetype recentArtistCount = 10;

} // namespace

QCoro::Task<> QueueEngine::tick()
{
    if (!m_libraryLoaded)
        co_return;
    TwinQueue::State state;
    try {
        state = co_await whileAlive(TwinQueue::state());
    } catch (const Error &error) {
        fail(error);
        co_return;
    }
    co_await tickBody(state);
}

QCoro::Task<> QueueEngine::tickBody(TwinQueue::State state)
{
    // Nothing plays: the list is not fed, and nothing else is on either, so neither
    // Feeding nor On hold holds. The list, Up Next and the live twin stay as they are; the
    // tick follows the player again when it plays.
    if (!state.currentID) {
        if (m_liveSlot && (m_status.kind == StatusKind::running || m_status.kind == StatusKind::standingBy)) {
            setStatus(Status::idle());
            log(QStringLiteral("Music stopped."));
            // Music stopped at the end of a review list it played through: the list is
            // over, and the filters choose again.
            if (m_reviewTracks && m_upcoming.isEmpty() && buildList(1, std::nullopt).isEmpty())
                endListPlayedThrough();
        }
        cancel(m_switchTask);
        co_return;
    }
    // Something else plays.
    if (!state.slot) {
        if (m_liveSlot && m_status.kind != StatusKind::standingBy) {
            setStatus(Status::standingBy());
            log(QStringLiteral("Music is playing something else; standing by."));
        }
        cancel(m_switchTask);
        co_return;
    }
    const int slot = *state.slot;
    const QString playingID = *state.currentID;

    // A twin the engine did not make live: follow it (and restore a saved session on the
    // first one since launch).
    if (!m_liveSlot || *m_liveSlot != slot) {
        const bool firstFollowed = !m_liveSlot;
        setLiveSlot(slot);
        try {
            auto live = co_await whileAlive(TwinQueue::persistentIDs(slot));
            setLiveList(std::move(live));
        } catch (const Error &error) {
            fail(error);
            co_return;
        }
        setIdleBuiltFor(std::nullopt);
        log(QStringLiteral("Feeding ") + twinName(slot) + QStringLiteral("."));
        const OptionalSession session = firstFollowed ? m_pendingRestore : OptionalSession();
        if (m_pendingRestore)
            setPendingRestore(std::nullopt);
        bool restored = false;
        if (session)
            restored = co_await restoreSession(*session, slot, playingID);
        if (!restored) {
            setCurrent(trackFor(playingID));
            setUpcoming(tracksFor(liveIDs(playingID)));
        }
        notePlayed(m_current);
    }

    setStatus(Status::running());

    if (!m_current || m_current->id != playingID) {
        const OptionalTrack previous = m_current;
        const bool wasPending = m_switchPending;
        setCurrent(trackFor(playingID));
        notePlayed(m_current);
        QList<Track> upcoming = m_upcoming;
        if (!upcoming.isEmpty() && upcoming.first().id == playingID) {
            upcoming.removeFirst(); // moved on as planned
            setUpcoming(upcoming);
        } else if (previous && wentBack(previous->id, playingID)) {
            upcoming.prepend(*previous);
            setUpcoming(upcoming);
        } else if (wasPending && !upcoming.isEmpty()) {
            // The old list's next song plays instead of the edited Up Next.
            log(QStringLiteral("Music played %1 from the old list; switching to your list.")
                    .arg(m_current ? m_current->title : QStringLiteral("a song")));
            co_await switchNow(QStringLiteral("Correction"), 0.5);
            co_return;
        } else {
            const auto found = std::find_if(upcoming.cbegin(), upcoming.cend(),
                                            [&playingID](const Track &track) { return track.id == playingID; });
            if (found != upcoming.cend()) {
                upcoming.removeAt(found - upcoming.cbegin());
                setUpcoming(upcoming);
            }
        }
    }

    if (m_upcoming.size() < m_refillBelow) {
        refill();
        log(QStringLiteral("List running low: refilled to %1.").arg(m_upcoming.size()));
        scheduleRebuild();
    } else {
        updateEditState();
        if (m_switchPending)
            ensureIdleBuilt();
    }
    scheduleSwitch(state);
}

void QueueEngine::notePlayed(const OptionalTrack &track)
{
    if (!track)
        return;
    if (!m_playedThisSession.contains(track->id)) {
        m_playedThisSession.insert(track->id);
        emit playedThisSessionChanged();
    }
    QStringList artists = m_recentArtists;
    artists.append(track->artist);
    if (artists.size() > recentArtistCount)
        artists.remove(0, artists.size() - recentArtistCount);
    setRecentArtists(artists);
}

bool QueueEngine::wentBack(const QString &fromID, const QString &toID) const
{
    const qsizetype from = m_liveList.indexOf(fromID);
    const qsizetype to = m_liveList.indexOf(toID);
    return from >= 0 && to >= 0 && to < from;
}

QStringList QueueEngine::liveIDs(const QString &after) const
{
    const qsizetype at = m_liveList.indexOf(after);
    return at < 0 ? QStringList() : m_liveList.mid(at + 1);
}

void QueueEngine::updateEditState()
{
    const QStringList upNext = idsOf(m_upcoming);
    bool edited = false;
    bool pending = false;
    if (!m_current) {
        edited = !upNext.isEmpty();
        pending = edited;
    } else {
        const QStringList rest = liveIDs(m_current->id);
        edited = upNext != rest;
        pending = !upNext.isEmpty() && (rest.isEmpty() || upNext.first() != rest.first());
    }
    assign(m_isEdited, edited, &QueueEngine::isEditedChanged);
    assign(m_switchPending, pending, &QueueEngine::switchPendingChanged);
}

void QueueEngine::scheduleRebuild()
{
    updateEditState();
    cancel(m_buildTask);
    m_buildTask = std::make_shared<TimedTask>();
    buildTaskBody(QPointer<QueueEngine>(this), m_buildTask);
}

QCoro::Task<> QueueEngine::buildTaskBody(QPointer<QueueEngine> engine, TaskHandle task)
{
    if (!engine)
        co_return;
    co_await engine->m_clock->sleep(rebuildDelayMs);
    if (task->cancelled || !engine)
        co_return;
    QueueEngine *self = engine.data();
    self->runChained([self] { return self->rebuildAndReschedule(); });
}

void QueueEngine::ensureIdleBuilt()
{
    if (m_idleBuiltFor && *m_idleBuiltFor == idsOf(m_upcoming))
        return;
    runChained([this] { return rebuildIdle(); });
}

QCoro::Task<> QueueEngine::rebuildIdle()
{
    if (!m_isEdited || !m_liveSlot || m_upcoming.isEmpty())
        co_return;
    const QList<Track> list = m_upcoming;
    const QStringList ids = idsOf(list);
    if (m_idleBuiltFor && *m_idleBuiltFor == ids)
        co_return;
    try {
        co_await whileAlive(TwinQueue::fill(1 - *m_liveSlot, list));
    } catch (const Error &error) {
        fail(error);
        co_return;
    }
    // What was filled, not what Up Next is now: an edit during the fill fills again.
    setIdleBuiltFor(ids);
}

QCoro::Task<> QueueEngine::rebuildAndReschedule()
{
    co_await rebuildIdle();
    co_await recheckSwitch();
}

QCoro::Task<> QueueEngine::recheckSwitch()
{
    std::optional<TwinQueue::State> state;
    try {
        state = co_await whileAlive(TwinQueue::state());
    } catch (const Error &) {
        co_return; // the next tick schedules again
    }
    scheduleSwitch(*state);
}

void QueueEngine::scheduleSwitch(const TwinQueue::State &state)
{
    cancel(m_switchTask);
    if (!m_switchPending || !state.isPlaying || state.duration <= 0)
        return;
    const double remaining = std::max(0.0, state.duration - state.position);
    const double wait = remaining - switchLead();
    if (wait < 0)
        return; // the switch point has passed: the tick corrects when the next song starts
    m_switchTask = std::make_shared<TimedTask>();
    switchTaskBody(QPointer<QueueEngine>(this), m_switchTask, wait, state.currentID);
}

QCoro::Task<> QueueEngine::switchTaskBody(QPointer<QueueEngine> engine, TaskHandle task, double wait,
                                          OptionalText expecting)
{
    if (!engine)
        co_return;
    const bool recheck = wait > recheckAbove;
    co_await engine->m_clock->sleep(toMs(recheck ? wait - recheckLead : wait));
    if (task->cancelled || !engine)
        co_return;
    QueueEngine *self = engine.data();
    if (recheck)
        self->runChained([self] { return self->recheckSwitch(); });
    else
        self->runChained([self, expecting] { return self->switchAtEndOfSong(expecting); });
}

QCoro::Task<> QueueEngine::switchAtEndOfSong(OptionalText expecting)
{
    if (!m_switchPending)
        co_return;
    const OptionalText playing = m_current ? OptionalText(m_current->id) : OptionalText();
    if (playing != expecting)
        co_return; // the song changed while the task waited
    co_await switchNow(QStringLiteral("End of song"), m_switchFade);
}
