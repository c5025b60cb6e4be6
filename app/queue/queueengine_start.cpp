// Starting a list, the wait for a song the player chose itself, the take-overs that end
// that wait, switching to the idle twin and Next.
#include "queueengine.h"
#include "plural.h"
#include "queuetiming.h"

#include "applescriptrunner.h"
#include "clock.h"
#include "error.h"
#include "transport.h"

#include <cmath>
#include <functional>

namespace {

constexpr qint64 retryMs = 2000;
constexpr qint64 pollMs = 10000;
// A start waits only when more than this is left beyond the fade point.
constexpr double waitMargin = 2.0;
// Polling stops and sleeps the rest once no more than this is left to the fade point.
constexpr double pollWindow = 13.0;
// Close enough to the fade point to take over.
constexpr double takeOverWindow = 0.3;

} // namespace

QCoro::Task<> QueueEngine::start(QList<Track> tracks, bool now)
{
    return startList(std::move(tracks), now, true);
}

QCoro::Task<> QueueEngine::startList(QList<Track> tracks, bool now, bool endPlayedList)
{
    const StartingShown shown(*this);
    noteOutsideLibrary(tracks);
    QList<Track> lead;
    for (const Track &track : std::as_const(tracks)) {
        if (track.isEnabled && track.isPlayable)
            lead.append(byID().value(track.id, track));
    }
    // A review or Guru list is played whatever the filter matches.
    const bool listActive = m_reviewTracks || m_guruMatches;
    if (m_matchCount == 0 && lead.isEmpty() && !listActive) {
        log(QStringLiteral("No songs match the filters."));
        co_return;
    }
    try {
        co_await whileAlive(TwinQueue::ensurePlaylists());
    } catch (const Error &error) {
        fail(error);
        co_return;
    }
    // The old queue's songs must not keep themselves out of the new list.
    const QList<Track> oldUpcoming = m_upcoming;
    const OptionalTrack oldCurrent = m_current;
    setUpcoming({});
    setCurrent(std::nullopt);
    const QStringList leadIDs = idsOf(lead);
    QList<Track> built = buildList(std::max(0, m_listSize - int(lead.size())), std::nullopt);
    built.removeIf([&leadIDs](const Track &track) { return leadIDs.contains(track.id); });
    if (built.isEmpty() && lead.isEmpty() && listActive && endPlayedList) {
        // Every song of the review or Guru list was played or removed.
        endListPlayedThrough();
        built = buildList(m_listSize, std::nullopt);
    }
    const QList<Track> list = lead + built;
    if (list.isEmpty()) {
        // Every match was removed, or the review list was played through: an empty twin
        // would play nothing. The queue stays as it was.
        setUpcoming(oldUpcoming);
        setCurrent(oldCurrent);
        log(QStringLiteral("No songs match the filters."));
        co_return;
    }
    // Up Next was emptied only to build the new list: the views show that list while
    // the player is filled and asked.
    setStarting(Starting{list, !now && m_status.kind == StatusKind::standingBy});
    const int slot = m_liveSlot ? 1 - *m_liveSlot : 0;
    try {
        co_await whileAlive(TwinQueue::fill(slot, list));
    } catch (const Error &error) {
        fail(error);
        co_return;
    }

    if (!now) {
        std::optional<TwinQueue::State> state;
        try {
            state = co_await whileAlive(TwinQueue::state());
        } catch (const Error &) {
            // Not knowing what plays is no reason to wait: play at once.
        }
        if (state && !state->slot && state->isPlaying && state->duration > 0) {
            const double remaining = std::max(0.0, state->duration - state->position);
            if (remaining > switchLead() + waitMargin) {
                assign(m_pendingStart, OptionalPendingStart(PendingStart{slot, list, lead, state->currentID}),
                       &QueueEngine::pendingStartChanged);
                assign(m_waitingToStart, true, &QueueEngine::waitingToStartChanged);
                setStartsAt(this->now().addMSecs(toMs(remaining)));
                log(QStringLiteral("Starts after this song (in %1 s): %2 from %3.")
                        .arg(qint64(remaining))
                        .arg(Plural::count(list.size(), QStringLiteral("song")),
                             Plural::count(m_matchCount, QStringLiteral("match"), QStringLiteral("matches"))));
                waitForSongEnd();
                co_return;
            }
        }
    }
    cancelStart();
    setStarting(Starting{list, false}); // it plays now
    try {
        co_await whileAlive(TwinQueue::play(slot));
    } catch (const Error &error) {
        fail(error);
        co_return;
    }
    becameLive(slot, list);
    log(QStringLiteral("Started %1 with %2 from %3.")
            .arg(twinName(slot), Plural::count(list.size(), QStringLiteral("song")),
                 Plural::count(m_matchCount, QStringLiteral("match"), QStringLiteral("matches"))));
}

QCoro::Task<> QueueEngine::startNow()
{
    co_await takeOver(QStringLiteral("Start now"), 1.0);
}

QCoro::Task<> QueueEngine::takeOver(QString reason, double fade)
{
    const StartingShown shown(*this);
    if (!m_pendingStart)
        co_return; // cancelled, or taken over already
    const int slot = m_pendingStart->slot;
    const QList<Track> list = m_pendingStart->list;
    // The list is shown as starting through the fade, not the state the wait leaves.
    setStarting(Starting{list, false});
    cancelStart();
    try {
        if (fade > 0)
            co_await whileAlive(TwinQueue::switchTo(slot, fade));
        else
            co_await whileAlive(TwinQueue::play(slot));
    } catch (const Error &error) {
        fail(error);
        co_return;
    }
    becameLive(slot, list);
    log(QStringLiteral("%1: started %2 with %3.").arg(reason, twinName(slot), Plural::count(list.size(), QStringLiteral("song"))));
}

QCoro::Task<> QueueEngine::takeOverAfterChange(bool stopped)
{
    if (stopped)
        co_await takeOver(QStringLiteral("Music stopped"), 0.0);
    else
        co_await takeOver(QStringLiteral("Song changed"), 0.5);
}

QCoro::Task<> QueueEngine::takeOverAtEndOfSong()
{
    co_await takeOver(QStringLiteral("End of song"), m_switchFade);
}

void QueueEngine::waitForSongEnd()
{
    cancel(m_startWaitTask);
    m_startWaitTask = std::make_shared<TimedTask>();
    startWaitBody(QPointer<QueueEngine>(this), m_startWaitTask);
}

// Polls the player until the foreign song ends, then appends the fitting take-over (or a
// tick, when the player went to a twin by itself). Never talks to the player beyond
// reading its state.
QCoro::Task<> QueueEngine::startWaitBody(QPointer<QueueEngine> engine, TaskHandle task)
{
    const std::function<bool()> stopped = [&] { return task->cancelled || !engine || !engine->m_pendingStart; };
    Clock *clock = engine ? engine->m_clock : nullptr;
    while (!stopped()) {
        std::optional<TwinQueue::State> read;
        ++engine->m_outsideReads;
        try {
            read = co_await TwinQueue::state();
        } catch (const Error &) {
        }
        if (engine) {
            --engine->m_outsideReads;
            engine->noteIfIdle();
        }
        if (stopped())
            co_return;
        if (!read) {
            co_await clock->sleep(retryMs);
            continue;
        }
        QueueEngine *self = engine.data();
        const TwinQueue::State &state = *read;
        if (state.slot) {
            self->cancelStart();
            self->runChained([self] { return self->tick(); });
            co_return;
        }
        if (!state.currentID) {
            self->runChained([self] { return self->takeOverAfterChange(true); });
            co_return;
        }
        if (!self->m_pendingStart->songID || *self->m_pendingStart->songID != *state.currentID) {
            self->runChained([self] { return self->takeOverAfterChange(false); });
            co_return;
        }
        if (!state.isPlaying) {
            self->setStartsAt({});
            co_await clock->sleep(retryMs);
            continue;
        }
        const double remaining = std::max(0.0, state.duration - state.position);
        self->setStartsAt(self->now().addMSecs(toMs(remaining)));
        const double toFade = remaining - self->switchLead();
        if (toFade <= takeOverWindow) {
            self->runChained([self] { return self->takeOverAtEndOfSong(); });
            co_return;
        }
        co_await clock->sleep(toFade > pollWindow ? pollMs : toMs(toFade));
    }
}

void QueueEngine::cancelStart()
{
    cancel(m_startWaitTask);
    m_startWaitTask.reset();
    assign(m_pendingStart, OptionalPendingStart(), &QueueEngine::pendingStartChanged);
    assign(m_waitingToStart, false, &QueueEngine::waitingToStartChanged);
    setStartsAt({});
}

void QueueEngine::becameLive(int slot, const QList<Track> &list)
{
    ++m_wentLive;
    setPendingRestore(std::nullopt);
    setLiveSlot(slot);
    setLiveList(idsOf(list));
    setIdleBuiltFor(std::nullopt);
    setCurrent(list.isEmpty() ? OptionalTrack() : OptionalTrack(list.first()));
    setUpcoming(list.mid(1));
    emit upNextReplaced();
    assign(m_isEdited, false, &QueueEngine::isEditedChanged);
    assign(m_switchPending, false, &QueueEngine::switchPendingChanged);
    setStatus(Status::running());
    // A timed switch or rebuild belongs to the old list.
    cancel(m_switchTask);
    cancel(m_buildTask);
    notePlayed(m_current);
}

void QueueEngine::fail(const Error &error)
{
    // A script the app's own quit called off: the operation ends with the app, and the
    // queue did not fail.
    if (isCalledOffByQuit(error))
        return;
    fail(error.description());
}

void QueueEngine::fail(const QString &description)
{
    setStatus(Status::failed(description));
    log(QStringLiteral("Error: ") + description);
    qCCritical(queueLog).noquote() << description;
}

QCoro::Task<> QueueEngine::switchNow(QString reason, double fade)
{
    if (!m_liveSlot || m_upcoming.isEmpty())
        co_return;
    const int target = 1 - *m_liveSlot;
    // What the idle twin holds, and so what goes live.
    const QList<Track> list = m_upcoming;
    const QString leading = list.first().id;
    const bool leadingWasRemoved = m_removedThisSession.contains(leading);
    if (!m_idleBuiltFor || *m_idleBuiltFor != idsOf(list)) {
        try {
            co_await whileAlive(TwinQueue::fill(target, list));
        } catch (const Error &error) {
            fail(error);
            co_return;
        }
    }
    TwinQueue::SwitchResult result;
    try {
        result = co_await whileAlive(TwinQueue::switchTo(target, fade));
    } catch (const Error &error) {
        fail(error);
        co_return;
    }
    // Up Next may have been edited while the player was being filled or faded. The live
    // list must be what the player holds; the edit is kept and goes to the player with
    // the next switch.
    const QList<Track> editedMeanwhile = m_upcoming;
    becameLive(target, list);
    QString line = QStringLiteral("%1: now playing your list from %2. Volume %3 \u2192 %4, %5")
                       .arg(reason, twinName(target))
                       .arg(result.volumeBefore)
                       .arg(result.volumeAfter)
                       .arg(result.playing ? QStringLiteral("playing") : QStringLiteral("NOT playing"));
    if (result.restarted)
        line += QStringLiteral(" (Music had stopped: started again)");
    if (result.volumeBefore < 5)
        line += QStringLiteral(" (volume was near silent: restored)");
    log(line);
    if (editedMeanwhile != list) {
        QList<Track> carried = editedMeanwhile;
        const auto same = std::find_if(carried.cbegin(), carried.cend(),
                                       [&leading](const Track &track) { return track.id == leading; });
        if (same != carried.cend())
            carried.removeAt(same - carried.cbegin());
        setUpcoming(carried);
        scheduleRebuild();
    }
    // The song that now plays was removed from Up Next while the switch was under way:
    // the user does not want it, so the player skips on to the edited Up Next.
    if (!leadingWasRemoved && m_removedThisSession.contains(leading) && !idsOf(editedMeanwhile).contains(leading))
        runChained([this] { return next(); });
}

QCoro::Task<> QueueEngine::switchForPlayNow()
{
    co_await switchNow(QStringLiteral("Play now"), 1.0);
}

QueueEngine::NextPress QueueEngine::nextPress() const
{
    return NextPress{m_pendingStart.has_value() || m_starting.has_value(), m_wentLive};
}

QCoro::Task<> QueueEngine::next(std::optional<NextPress> press)
{
    // A press while a start waits for the player's song to end leaves that song for the
    // started list's first song, at once.
    if (m_pendingStart) {
        const quint64 before = m_wentLive;
        co_await takeOver(QStringLiteral("Next"), 0.3);
        if (m_wentLive != before)
            m_wentLiveByNext = m_wentLive;
        co_return;
    }
    // The press found the start waiting or under way, and the chain came to it only once
    // the start had played its list from the first song: leaving the player's song was
    // what the press asked for, and moving on would pass that first song unheard. Only one
    // press counts so: the others of a burst go on down the list.
    if (press && press->startShown && press->wentLive != m_wentLive && m_wentLiveByNext != m_wentLive) {
        m_wentLiveByNext = m_wentLive;
        co_return;
    }
    if (m_switchPending && m_status.kind == StatusKind::running) {
        co_await switchNow(QStringLiteral("Next"), 0.3);
        co_return;
    }
    try {
        co_await whileAlive(Transport::nextTrack());
    } catch (const Error &error) {
        // The player did not move: nothing to follow. The press is not dropped without a
        // word, unless the app's own quit called the script off.
        if (!isCalledOffByQuit(error)) {
            log(QStringLiteral("Next Song failed: ") + error.description());
            emit nextSongFailed(error.description());
        }
        co_return;
    }
    // Follow the player before the next link runs. A press appended meanwhile (a quick
    // burst) then starts from the song this one moved to: the song passed leaves Up Next
    // as a played song does, instead of being taken for a song the user jumped over in
    // the player, and its switch decision sees Up Next as the user sees it.
    co_await tick();
}
