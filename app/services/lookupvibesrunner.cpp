/*
 * Looks up vibes for a list of songs in batches and keeps a status per song, a count and a running
 * cost for a window to show. run resets the shared fields, starts one lookUp per song of a batch
 * and awaits the whole batch before the next. Each lookUp writes its own song's status and cost,
 * and hands back a text only when the failure should end the run. The setters emit
 * progressChanged, so a viewer can follow each step. The VibeHost passed in is used across
 * suspensions and must stay alive until the run ends.
 */
#include "lookupvibesrunner.h"

#include "plural.h"
#include "vibehost.h"
#include "vibesettingsstore.h"
#include "vibestore.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace {
const QString runSource = QStringLiteral("Look Up Vibes");
}

void LookUpVibesRunner::setCancelled(bool cancelled)
{
    if (cancelled == m_cancelled)
        return;
    // Only sets the flag. Calls already sent are neither aborted nor discarded; run reads the flag
    // at the top of its batch loop.
    m_cancelled = cancelled;
    emit progressChanged();
}

void LookUpVibesRunner::reset()
{
    if (m_state.kind == State::Kind::running)
        return;
    m_state = {};
    m_ids.clear();
    m_status.clear();
    m_done = 0;
    m_cost = 0.0;
    m_cancelled = false;
    emit progressChanged();
}

void LookUpVibesRunner::setState(const State &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit progressChanged();
}

void LookUpVibesRunner::setStatus(const QString &id, const SongStatus &status)
{
    // value() gives a default status for an id that is missing, so without contains() a first
    // "waiting" status would look unchanged and never be stored.
    if (m_status.value(id) == status && m_status.contains(id))
        return;
    m_status.insert(id, status);
    emit progressChanged();
}

void LookUpVibesRunner::addDone(double cost)
{
    ++m_done;
    m_cost += cost;
    emit progressChanged();
}

qint64 LookUpVibesRunner::knownCount() const
{
    // Iterating a QHash yields its values, so this counts statuses, one per distinct track id.
    return std::count_if(m_status.cbegin(), m_status.cend(),
                         [](const SongStatus &s) { return s.kind == SongStatus::Kind::known; });
}

qint64 LookUpVibesRunner::viaWebCount() const
{
    return std::count_if(m_status.cbegin(), m_status.cend(),
                         [](const SongStatus &s) { return s.kind == SongStatus::Kind::known && s.searched; });
}

qint64 LookUpVibesRunner::notKnownCount() const
{
    // Songs still waiting and songs that failed are left out, so the known and not-known counts
    // need not add up to the number of songs.
    return std::count_if(m_status.cbegin(), m_status.cend(), [](const SongStatus &s) {
        return s.kind == SongStatus::Kind::artistOnly || s.kind == SongStatus::Kind::unknown;
    });
}

QString LookUpVibesRunner::stateText() const
{
    switch (m_state.kind) {
    case State::Kind::idle: return QStringLiteral("idle");
    case State::Kind::running: return QStringLiteral("running");
    case State::Kind::done: return QStringLiteral("done");
    case State::Kind::stopped: return m_state.text;
    }
    return {};
}

QCoro::Task<> LookUpVibesRunner::run(QList<Track> tracks, VibeModel vibeModel, qint64 maxSearches, VibeHost &host)
{
    if (m_state.kind == State::Kind::running || tracks.isEmpty())
        co_return;
    host.recordBatchRun();
    setCancelled(false);
    // Set before the first suspension, so a second run called meanwhile meets the running state
    // and returns at once.
    setState({State::Kind::running, {}});
    m_ids.clear();
    m_status.clear();
    for (const Track &track : std::as_const(tracks)) {
        // A track listed twice gets two entries here but shares one status, since m_status is
        // keyed by id.
        m_ids.append(track.id);
        m_status.insert(track.id, {});
    }
    m_done = 0;
    m_cost = 0.0;
    // The lists and totals above were changed directly, without a signal; this one announces them
    // all.
    emit progressChanged();
    // One copy of the settings and the palette serves the whole run.
    const VibeLookupSettings settings = VibeSettingsStore::shared().value();
    const QList<TagDefinition> vibes = host.vibeDefinitions();
    host.log(QStringLiteral("Look Up Vibes: %1, %2, web search %3")
                 .arg(Plural::count(tracks.size(), QStringLiteral("song")), label(vibeModel),
                      maxSearches < 1 ? QStringLiteral("off") : QStringLiteral("for unknown songs")));

    QPointer<LookUpVibesRunner> self(this);
    // Ten songs start at 0, 4 and 8, giving batches of 4, 4 and 2.
    for (qsizetype start = 0; start < tracks.size(); start += batchSize) {
        if (m_cancelled) {
            setState({State::Kind::stopped, QStringLiteral("Cancelled. Results so far are kept.")});
            break;
        }
        std::vector<QCoro::Task<std::optional<QString>>> batch;
        // A QCoro task starts running when it is created, so filling the vector sets the batch's
        // look-ups going together; the loop below only collects them.
        for (qsizetype i = start; i < std::min(start + batchSize, tracks.size()); ++i)
            batch.push_back(lookUp(tracks.at(i), vibeModel, maxSearches, settings, vibes, host));
        std::optional<QString> stop;
        // Every task is awaited even after one asks to stop, so the others still record their
        // status and cost. The text kept is the first in song order, not in time.
        for (QCoro::Task<std::optional<QString>> &task : batch) {
            const std::optional<QString> text = co_await std::move(task);
            if (!stop)
                stop = text;
        }
        // The runner may have been destroyed during the awaits; no member may be touched before
        // this test.
        if (!self)
            co_return;
        if (stop) {
            setState({State::Kind::stopped, *stop});
            break;
        }
    }
    // Still running means that neither break was taken; a stopped state keeps its reason.
    if (m_state.kind == State::Kind::running)
        setState({State::Kind::done, {}});
    // Logged for stopped runs too. A stop after two full batches of ten songs reads "8 of 10",
    // with failed songs among the 8.
    host.log(QStringLiteral("Look Up Vibes finished: %1 of %2, %3 known (%4 via web), \u2248 %5")
                 .arg(QString::number(m_done), QString::number(tracks.size()), QString::number(knownCount()),
                      QString::number(viaWebCount()), QString::asprintf("$%.4f", m_cost)));
}

QCoro::Task<std::optional<QString>> LookUpVibesRunner::lookUp(Track track, VibeModel vibeModel, qint64 maxSearches,
                                                              VibeLookupSettings settings, QList<TagDefinition> vibes,
                                                              VibeHost &host)
{
    QPointer<LookUpVibesRunner> self(this);
    const VibeSongFacts facts = VibeStore::facts(track, host.crowdFacts(track), settings);
    const QSet<NameKey> excluding = host.vibeKeys(track.id);
    // Everything this song's calls were charged, failed calls included, so the run's cost
    // is what the month was charged for it.
    double cost = 0.0;
    try {
        VibeStore::Result result =
            co_await host.vibeStore().lookUp(track, facts, vibes, settings, vibeModel, 0, excluding);
        cost = result.record.cost;
        bool searched = false;
        // Knowing only the artist also leads to the web search. The second answer then replaces
        // the first, even if it knows no more.
        if (self && result.answer.knows != VibeKnows::song && maxSearches >= 1) {
            result = co_await host.vibeStore().lookUp(track, facts, vibes, settings, vibeModel, maxSearches, excluding);
            cost += result.record.cost;
            searched = true;
        }
        if (!self)
            co_return std::nullopt;
        using Kind = SongStatus::Kind;
        const Kind kind = result.answer.knows == VibeKnows::song      ? Kind::known
            : result.answer.knows == VibeKnows::artistOnly            ? Kind::artistOnly
                                                                      : Kind::unknown;
        setStatus(track.id, {kind, kind == Kind::known && searched, {}});
        addDone(cost);
        co_return std::nullopt;
    } catch (const VibeStore::LookupError &error) {
        if (!self)
            co_return std::nullopt;
        const QString text = vibeErrorText(error);
        setStatus(track.id, {SongStatus::Kind::failed, false, text});
        host.log(vibeSongLine(runSource, track, text));
        // If the first call cost 0.001 and the second failed after being charged 0.02, 0.021 is
        // added. If the first call failed, cost is still 0.
        addDone(cost + error.charged());
        co_return error.stopsLookups() ? std::optional<QString>(text) : std::nullopt;
    }
}
