/*
 * Looks up vibes one song at a time, for the playing song and the next three as well as for songs
 * the user names. songChanged first checks that a key is stored, then queueCandidates appends to
 * m_queue; lookUpNow puts its songs in front and marks them in m_manual. Both ways end in
 * startWorker, which lets a single runQueue empty the queue. The object may be destroyed during a
 * co_await, so the coroutines check a QPointer before touching members again. The host is held by
 * reference across those waits and must outlive them.
 */
#include "vibelookahead.h"

#include "claudeapi.h"
#include "vibehost.h"
#include "vibesettingsstore.h"
#include "vibestore.h"

#include <algorithm>

namespace {

const QString automaticSource = QStringLiteral("Vibes as they play");
const QString explicitSource = QStringLiteral("Look Up Vibes");

// The result part of a song's log line.
QString resultText(const VibeStore::Outcome &outcome)
{
    if (outcome.kind == VibeStore::Outcome::Kind::unknown)
        return outcome.knows == VibeKnows::artistOnly ? QStringLiteral("knows artist only")
                                                      : QStringLiteral("doesn't know");
    if (outcome.suggestions.isEmpty())
        return QStringLiteral("known, nothing new");
    QStringList names;
    for (const VibeSuggestion &suggestion : outcome.suggestions)
        names.append(suggestion.name);
    return names.join(QStringLiteral(", "));
}

} // namespace

VibeLookAhead::VibeLookAhead(ClaudeAPI *api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

QVariantMap VibeLookAhead::failuresMap() const
{
    QVariantMap map;
    for (auto failure = m_failures.cbegin(); failure != m_failures.cend(); ++failure)
        map.insert(failure.key(), failure.value());
    return map;
}

void VibeLookAhead::setQueue(const QStringList &queue)
{
    if (queue == m_queue)
        return;
    m_queue = queue;
    emit queueChanged();
}

void VibeLookAhead::setPaused(const std::optional<QString> &paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
}

void VibeLookAhead::setFailures(const QHash<QString, QString> &failures)
{
    if (failures == m_failures)
        return;
    m_failures = failures;
    emit failuresChanged();
}

void VibeLookAhead::setInFlight(const QSet<QString> &inFlight)
{
    if (inFlight == m_inFlight)
        return;
    m_inFlight = inFlight;
    emit inFlightChanged();
}

void VibeLookAhead::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
}

// Forgetting the failures lets those songs be queued again. No worker is started here; the next
// song change or lookUpNow does that.
void VibeLookAhead::resume()
{
    setPaused(std::nullopt);
    setFailures({});
}

std::optional<VibeLookAhead::SkipReason> VibeLookAhead::skipReason(const Track &track, const VibeHost &host)
{
    using Which = VibeLookupSettings::WhichSongs;
    const Which which = VibeSettingsStore::shared().value().whichSongs;
    // Vibes are tested before stars, so a three-star song that has vibes is reported as hasVibes.
    if (!host.vibeKeys(track.id).isEmpty() && which != Which::all)
        return SkipReason::hasVibes;
    if (which == Which::fourStarsWithoutVibe && track.stars() < Stars::four)
        return SkipReason::underFourStars;
    return std::nullopt;
}

bool VibeLookAhead::shouldQueue(const Track &track, VibeHost &host) const
{
    using Which = VibeLookupSettings::WhichSongs;
    // A failed song stays out of the automatic queue until resume or lookUpNow clears its failure,
    // so it is not tried again at every song change.
    if (!host.libraryTrack(track.id) || host.vibeStore().data().hasLookups(track.id) || m_failures.contains(track.id))
        return false;
    switch (VibeSettingsStore::shared().value().whichSongs) {
    case Which::withoutVibe: return host.vibeKeys(track.id).isEmpty();
    case Which::fourStarsWithoutVibe: return host.vibeKeys(track.id).isEmpty() && track.stars() >= Stars::four;
    case Which::all: return true;
    }
    return false;
}

void VibeLookAhead::songChanged(VibeHost &host)
{
    if (!VibeSettingsStore::shared().value().lookUpWhilePlaying || m_paused)
        return;
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped.
    queueAfterKeyCheck(host);
}

QCoro::Task<> VibeLookAhead::queueAfterKeyCheck(VibeHost &host)
{
    // The keyring is read at every change; the key itself is not kept.
    QPointer<VibeLookAhead> self(this);
    // A count rather than a flag, because another song change can start a check while this one
    // waits.
    ++m_keyChecks;
    std::optional<QString> key;
    if (m_api)
        key = co_await m_api->storedKey();
    if (!self)
        co_return;
    --m_keyChecks;
    if (!key)
        co_return;
    // The settings or the pause may have changed while the keyring answered.
    if (!VibeSettingsStore::shared().value().lookUpWhilePlaying || m_paused)
        co_return;
    queueCandidates(host);
}

void VibeLookAhead::queueCandidates(VibeHost &host)
{
    QList<Track> candidates;
    if (const std::optional<Track> playing = host.nowPlaying())
        candidates.append(*playing);
    // At most four candidates, the playing song first.
    candidates.append(host.upcoming().mid(0, 3));
    QStringList queue = m_queue;
    for (const Track &track : std::as_const(candidates)) {
        // The test runs against the growing local list, so a song that is both playing and coming
        // up is added once.
        if (shouldQueue(track, host) && !queue.contains(track.id) && !m_inFlight.contains(track.id))
            queue.append(track.id);
    }
    setQueue(queue);
    startWorker(host);
}

// Neither the pause nor lookUpWhilePlaying is asked here, as the user wants these songs now. With
// a, b, c waiting and c, d, c asked for, fresh is c, d and the queue becomes c, d, a, b. Songs in
// flight are left out.
void VibeLookAhead::lookUpNow(const QStringList &ids, VibeHost &host)
{
    QStringList fresh;
    for (const QString &id : ids) {
        if (!m_inFlight.contains(id) && !fresh.contains(id))
            fresh.append(id);
    }
    if (fresh.isEmpty())
        return;
    QHash<QString, QString> failures = m_failures;
    for (const QString &id : std::as_const(fresh)) {
        failures.remove(id);
        m_manual.insert(id);
    }
    setFailures(failures);
    QStringList queue = fresh;
    for (const QString &id : std::as_const(m_queue)) {
        if (!fresh.contains(id))
            queue.append(id);
    }
    setQueue(queue);
    startWorker(host);
}

void VibeLookAhead::startWorker(VibeHost &host)
{
    // A running worker reads m_queue anew for each song and so finds the new entries itself.
    if (m_running)
        return;
    // Set before the call, because runQueue may finish without suspending, and setting it
    // afterwards would leave it true with no worker.
    setRunning(true);
    runQueue(host);
}

QCoro::Task<> VibeLookAhead::runQueue(VibeHost &host)
{
    using WebSearch = VibeLookupSettings::WebSearch;
    QPointer<VibeLookAhead> self(this);
    while (!m_queue.isEmpty()) {
        QStringList queue = m_queue;
        const QString id = queue.takeFirst();
        // The song leaves the queue before the wait, so changes made to m_queue meanwhile are
        // kept.
        setQueue(queue);
        const VibeLookupSettings settings = VibeSettingsStore::shared().value();
        // remove tells whether the mark was there and uses it up, so it counts for one look-up.
        const bool isExplicit = m_manual.remove(id);
        if (!isExplicit && (!settings.lookUpWhilePlaying || m_paused)) {
            // Switched off or paused: only the user's own look-ups stay.
            QStringList kept;
            for (const QString &waiting : std::as_const(m_queue)) {
                if (m_manual.contains(waiting))
                    kept.append(waiting);
            }
            setQueue(kept);
            continue;
        }
        const std::optional<Track> track = host.libraryTrack(id);
        // Tested again because look-ups may have been stored since the song was queued; the user's
        // own request goes ahead regardless.
        if (!track || (!isExplicit && host.vibeStore().data().hasLookups(id)))
            continue;
        QSet<QString> flying = m_inFlight;
        flying.insert(id);
        // While the song is in this set, queueCandidates and lookUpNow do not add it again.
        setInFlight(flying);

        const QString source = isExplicit ? explicitSource : automaticSource;
        // Facts, vibes, settings and exclusions are taken once, so a second look-up with web
        // search asks about the same things as the first.
        const VibeSongFacts facts = VibeStore::facts(*track, host.crowdFacts(*track), settings);
        const QList<TagDefinition> vibes = host.vibeDefinitions();
        const QSet<NameKey> excluding = host.vibeKeys(id);
        // onLookUpAgain allows the web only for the user's own requests, everyUnknown for
        // automatic ones too.
        const bool webAllowed = settings.webSearch == WebSearch::everyUnknown
            || (isExplicit && settings.webSearch == WebSearch::onLookUpAgain);
        try {
            // The first try allows no searches; the web comes in only if the song itself is not
            // known, and knowing just the artist is not enough.
            VibeStore::Result result =
                co_await host.vibeStore().lookUp(*track, facts, vibes, settings, std::nullopt, 0, excluding);
            if (!self)
                co_return;
            double cost = result.record.cost;
            bool searched = false;
            if (result.answer.knows != VibeKnows::song && webAllowed) {
                // At least one search is allowed: a setting of 0 gives 1, a setting of 5 stays 5.
                const qint64 searches = std::max<qint64>(1, settings.maxSearches);
                result = co_await host.vibeStore().lookUp(*track, facts, vibes, settings, std::nullopt, searches,
                                                           excluding);
                if (!self)
                    co_return;
                // The second result replaces the first but the costs add up: 0.0021 and 0.0150 are
                // logged as $0.0171.
                cost += result.record.cost;
                searched = true;
            }
            host.log(QStringLiteral("%1: %2 \u2013 %3: %4%5 (%6)")
                         .arg(source, track->artist, track->title, resultText(result.outcome),
                              searched ? QStringLiteral(" (web)") : QString(), QString::asprintf("$%.4f", cost)));
            if (isExplicit)
                host.reportVibeLookup(*track, result.outcome);
        } catch (const VibeStore::LookupError &error) {
            // The error can arrive after a wait as well, so the object may be gone here too.
            if (!self)
                co_return;
            const QString message = vibeErrorText(error);
            host.log(vibeSongLine(source, *track, message));
            QHash<QString, QString> failures = m_failures;
            failures.insert(id, message);
            setFailures(failures);
            if (isExplicit)
                host.flash(QStringLiteral("Vibe lookup for \u201C") + track->title + QStringLiteral("\u201D failed: ")
                           + message);
            // Such an error also empties the queue of the user's own songs; after any other
            // LookupError the loop goes on with the next song.
            if (error.stopsLookups()) {
                setPaused(message);
                setQueue({});
            }
        }
        // Reached after success and failure alike, so a failed song does not stay in flight. The
        // set is read afresh instead of reusing the copy from before the wait.
        flying = m_inFlight;
        flying.remove(id);
        setInFlight(flying);
    }
    // No co_await lies between the last look at the queue and this line, so a song queued later
    // finds m_running false and starts a new worker.
    setRunning(false);
}
