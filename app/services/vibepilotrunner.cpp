/*
 * Runs the pilot's look-ups as coroutines and keeps the progress that QML reads. load fills the
 * song list, run walks it model by model in groups, and lookUp asks the store about one song and
 * writes the answer or error back into that song's entry. The look-ups of a group share the
 * counters, the results and the song list; load and a second run return at once while the state is
 * running, so indexes into the list stay valid.
 */
#include "vibepilotrunner.h"

#include "plural.h"
#include "vibehost.h"
#include "vibesettingsstore.h"
#include "vibestore.h"

#include <QPointer>

#include <algorithm>
#include <vector>

void VibePilotRunner::setCancelled(bool cancelled)
{
    if (cancelled == m_cancelled)
        return;
    // Only raises a flag. run reads it before each group, so look-ups already started still finish
    // and are charged.
    m_cancelled = cancelled;
    emit progressChanged();
}

void VibePilotRunner::setState(const State &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit progressChanged();
}

QString VibePilotRunner::stateText() const
{
    switch (m_state.kind) {
    case State::Kind::stopped: return m_state.text;
    case State::Kind::idle: return QStringLiteral("idle");
    case State::Kind::running: return QStringLiteral("running");
    case State::Kind::done: return QStringLiteral("done");
    }
    return {};
}

void VibePilotRunner::load(const QList<VibePilot::Picked> &picked)
{
    if (m_state.kind == State::Kind::running)
        return;
    m_songs.clear();
    for (const auto &[track, truth] : picked)
        m_songs.append({track, truth, {}, {}, {}});
    m_results.clear();
    m_done = 0;
    m_total = 0;
    // Set directly, not through setState, so that one signal covers the whole reset. m_charged
    // keeps the last run's sum until run clears it.
    m_state = {State::Kind::idle, {}};
    emit progressChanged();
}

QCoro::Task<> VibePilotRunner::run(QList<VibeModel> models, VibeLookupSettings::Effort effort, qint64 maxSearches,
                                   VibeHost &host)
{
    if (m_state.kind == State::Kind::running || m_songs.isEmpty())
        co_return;
    m_cancelled = false;
    m_state = {State::Kind::running, {}};
    m_results.clear();
    for (Song &song : m_songs) {
        song.answers.clear();
        song.errors.clear();
        song.searched.clear();
    }
    m_done = 0;
    m_charged = 0.0;
    // Counts look-ups, not requests: 2 models and 50 songs give 100, however many songs are asked
    // again with web search.
    m_total = models.size() * m_songs.size();
    emit progressChanged();

    VibeLookupSettings settings = VibeSettingsStore::shared().value();
    settings.effort = effort;
    const QList<TagDefinition> vibes = host.vibeDefinitions();
    QStringList labels;
    for (const VibeModel model : std::as_const(models))
        labels.append(label(model));
    host.log(QStringLiteral("Vibe pilot: %1 \u00D7 %2, %3 effort, web search %4")
                 .arg(Plural::count(m_songs.size(), QStringLiteral("song")), labels.join(QStringLiteral(" + ")), toRaw(effort),
                      maxSearches < 1 ? QStringLiteral("off") : QStringLiteral("for unknown")));

    // The runner can be destroyed while this coroutine is suspended. The pointer is then null, and
    // no member may be touched after the wait.
    QPointer<VibePilotRunner> self(this);
    for (const VibeModel model : std::as_const(models)) {
        // The breaks below leave only the group loop; this check ends the model loop as well.
        if (m_state.kind != State::Kind::running)
            break;
        for (qsizetype start = 0; start < m_songs.size(); start += groupSize) {
            if (m_cancelled) {
                setState({State::Kind::stopped, QStringLiteral("Cancelled.")});
                break;
            }
            // A QCoro task starts when it is created, so filling the vector puts the whole group
            // in flight. Ten songs give groups starting at 0, 4 and 8, the last with two songs.
            std::vector<QCoro::Task<std::optional<QString>>> group;
            for (qsizetype i = start; i < std::min<qsizetype>(start + groupSize, m_songs.size()); ++i)
                group.push_back(lookUp(i, model, settings, maxSearches, vibes, host));
            std::optional<QString> stop;
            // Each task is awaited even after a stop message, so the rest of the group is still
            // recorded. The first message in song order is kept.
            for (QCoro::Task<std::optional<QString>> &task : group) {
                const std::optional<QString> message = co_await std::move(task);
                if (!stop)
                    stop = message;
            }
            if (!self)
                co_return;
            if (stop) {
                setState({State::Kind::stopped, *stop});
                host.log(QStringLiteral("Vibe pilot stopped: ") + *stop);
                break;
            }
        }
    }
    if (m_state.kind == State::Kind::running)
        setState({State::Kind::done, {}});
    host.log(QStringLiteral("Vibe pilot finished: %1, \u2248 %2")
                 .arg(Plural::count(m_done, QStringLiteral("lookup")), QString::asprintf("$%.4f", m_charged)));
}

QCoro::Task<std::optional<QString>> VibePilotRunner::lookUp(qsizetype index, VibeModel model,
                                                            VibeLookupSettings settings, qint64 maxSearches,
                                                            QList<TagDefinition> vibes, VibeHost &host)
{
    QPointer<VibePilotRunner> self(this);
    // A copy, because a reference into m_songs would dangle if the runner went away during a wait.
    const Song song = m_songs.at(index);
    // Only the song's facts are sent, never the user's own tags.
    const VibeSongFacts facts = VibeStore::facts(song.track, host.crowdFacts(song.track), settings);
    double cost = 0.0; // every charged call of this look-up, failed ones included
    try {
        VibeStore::Result result =
            co_await host.vibeStore().lookUp(song.track, facts, vibes, settings, model, 0, QSet<NameKey>(), false);
        cost = result.record.cost;
        bool searched = false;
        // The searching answer replaces the first one, even if it knows no more, while both costs
        // add up: 0.01 and 0.03 give 0.04.
        if (self && result.answer.knows != VibeKnows::song && maxSearches >= 1) {
            result = co_await host.vibeStore().lookUp(song.track, facts, vibes, settings, model, maxSearches,
                                                       QSet<NameKey>(), false);
            cost += result.record.cost;
            searched = true;
        }
        if (!self)
            co_return std::nullopt;
        Song &stored = m_songs[index];
        if (searched)
            stored.searched.insert(model);
        stored.answers.insert(model, result.answer);
        QStringList names;
        for (const TagDefinition &vibe : std::as_const(vibes))
            names.append(vibe.name);
        QHash<NameKey, VibeConfidence> named;
        for (const VibeAnswer::Vibe &vibe :
             VibeLookupStore::suggestedVibes(result.answer, VibeConfidence::low, 5, {}, names)) {
            const NameKey key(vibe.name);
            // Names with equal keys share one entry, which keeps the greater confidence.
            named.insert(key, std::max(named.value(key, vibe.confidence), vibe.confidence));
        }
        // Results are in order of completion, which can differ from song order within a group.
        m_results[model].append({song.track.id, song.truth, result.answer.knows, named, cost});
        m_charged += cost;
        ++m_done;
        emit progressChanged();
        co_return std::nullopt;
    } catch (const VibeStore::LookupError &error) {
        if (!self)
            co_return std::nullopt;
        const QString message = vibeErrorText(error);
        m_songs[index].errors.insert(model, message);
        // cost is above zero here only if the first request succeeded and the searching one
        // failed.
        m_charged += cost + error.charged();
        host.log(QStringLiteral("Vibe pilot: %1 \u2013 %2 (%3): %4")
                     .arg(song.track.artist, song.track.title, label(model), message));
        ++m_done;
        emit progressChanged();
        // A failed song counts as done. Only an error that stops look-ups hands its message to
        // run; after others the run goes on.
        co_return error.stopsLookups() ? std::optional<QString>(message) : std::nullopt;
    }
}
