/*
 * Looks up crowd data one song at a time, from a queue that songs about to play join at the back
 * and songs asked for by hand join at the front. Both paths end in pump, which starts run unless
 * it is already working through the queue. The in-flight set is what views see; m_asked, m_manual
 * and m_fetching decide how long a song stays in it. The look-ahead counts as idle when run has
 * ended and m_pendingChecks, which counts key reads and asked songs, is back at 0.
 */
#include "crowdservices.h"

#include "appmodel.h"
#include "applecatalog.h"
#include "clock.h"
#include "lastfm.h"
#include "queueengine.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "userdefaults.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {
const QString settingKey = u"crowdAsSongsPlay"_s;
const QString dash = u" \u2013 "_s;
} // namespace

CrowdFetcher *makeCrowdFetcher(Clock *clock, QObject *parent)
{
    const ServiceEndpoints endpoints = ServiceEndpoints::fromEnvironment();
    auto *secrets = new SecretStore;
    auto *lastfm = new LastFm(endpoints.lastfm(), secrets, clock);
    auto *catalog = new AppleCatalog(endpoints.itunes(), clock);
    auto *fetcher = new CrowdFetcher(lastfm, catalog, clock, parent);
    // The fetcher takes ownership of the parts it was built from, so deleting it deletes them too.
    secrets->setParent(fetcher);
    lastfm->setParent(fetcher);
    catalog->setParent(fetcher);
    return fetcher;
}

bool CrowdLookAhead::isOn() const
{
    return userDefaults().value(settingKey, false).toBool();
}

void CrowdLookAhead::setOn(bool on)
{
    QSettings defaults = userDefaults();
    // The stored value must exist as well as match: switching off for the first time still writes
    // false, though a missing value already reads as false.
    if (defaults.contains(settingKey) && defaults.value(settingKey).toBool() == on)
        return;
    UserDefaults::set(defaults, settingKey, on);
    emit isOnChanged();
}

void CrowdLookAhead::clearOffer() { setOfferFor(std::nullopt); }

void CrowdLookAhead::songChanged(AppModel &model)
{
    const std::optional<Track> &playing = model.nowPlaying();
    // Done before the setting is tested, so an old offer goes away even while automatic look-ups
    // are off.
    if (m_offerFor && (!playing || playing->id != *m_offerFor))
        setOfferFor(std::nullopt);
    if (!isOn())
        return;
    QStringList candidates;
    if (playing)
        candidates.append(playing->id);
    const QList<Track> &upcoming = model.engine()->upcoming();
    // With A playing and B, C, D, E in Up Next, the candidates are A, B, C, D.
    for (qsizetype i = 0; i < upcoming.size() && i < upcomingCount; ++i)
        candidates.append(upcoming[i].id);
    queueCandidates(&model, candidates);
}

QCoro::Task<> CrowdLookAhead::queueCandidates(QPointer<AppModel> model, QStringList candidates)
{
    QPointer<CrowdLookAhead> self(this);
    // Raised before the key is read, so isIdle stays false during the wait, and lowered once after
    // it.
    ++m_pendingChecks;
    LastFm *lastfm = model ? model->fetcher()->lastfm() : nullptr;
    std::optional<QString> key;
    if (lastfm)
        key = co_await lastfm->storedKey();
    if (!self)
        co_return;
    --m_pendingChecks;
    if (!model || !key) {
        if (isIdle())
            emit idle();
        co_return;
    }
    QStringList queue = m_queue;
    for (const QString &id : std::as_const(candidates)) {
        // Tested after the wait, so the choice rests on the records, failures and queue as they
        // are now.
        if (wantsLookUp(id, *model) && !queue.contains(id) && !m_inFlight.contains(id))
            queue.append(id);
    }
    setQueue(queue);
    // pump comes before the idle test: if it starts a look-up that has to wait, m_running is set
    // and idle is not sent yet.
    pump(*model);
    if (isIdle())
        emit idle();
}

// A song that failed is not tried again by itself; lookUpNow clears its failure first.
bool CrowdLookAhead::wantsLookUp(const QString &id, const AppModel &model) const
{
    if (!model.tracks().contains(id) || m_failures.contains(id))
        return false;
    const auto record = model.crowd()->records().constFind(id);
    return record == model.crowd()->records().constEnd() || !record->isLastfmChecked();
}

void CrowdLookAhead::markAsked(const QString &id)
{
    // Asking twice counts once, because withdraw and lookUpNow lower the count once for each song.
    if (m_asked.contains(id))
        return;
    m_asked.insert(id);
    ++m_pendingChecks;
    showInFlight(id);
}

void CrowdLookAhead::withdraw(const QString &id)
{
    if (m_asked.remove(id) > 0)
        --m_pendingChecks;
    dropInFlight(id);
    if (isIdle())
        emit idle();
}

void CrowdLookAhead::lookUpNow(const QString &id, AppModel &model)
{
    if (m_asked.remove(id) > 0)
        --m_pendingChecks;
    // The look-up already under way will bring the answer, so the song is not queued a second
    // time.
    if (m_fetching == id)
        return;
    if (m_failures.remove(id) > 0)
        emit failuresChanged();
    m_manual.insert(id);
    QStringList queue = m_queue;
    // Removed before it is put in front, so it stands in the queue once: B, C with C asked for
    // becomes C, B.
    queue.removeAll(id);
    queue.prepend(id);
    setQueue(queue);
    showInFlight(id);
    pump(model);
}

void CrowdLookAhead::showInFlight(const QString &id)
{
    if (m_inFlight.contains(id))
        return;
    m_inFlight.insert(id);
    emit inFlightChanged();
}

void CrowdLookAhead::dropInFlight(const QString &id)
{
    // Callers clear the state that has ended before they call this, or the song would stay in
    // flight.
    if (m_asked.contains(id) || m_fetching == id || (m_manual.contains(id) && m_queue.contains(id)))
        return;
    if (m_inFlight.remove(id))
        emit inFlightChanged();
}

void CrowdLookAhead::pump(AppModel &model)
{
    if (m_running || m_queue.isEmpty())
        return;
    // Set before the call, because run starts at once and may reach its end, where it clears the
    // flag, before returning here.
    m_running = true;
    run(&model);
}

QCoro::Task<> CrowdLookAhead::run(QPointer<AppModel> model)
{
    QPointer<CrowdLookAhead> self(this);
    int found = 0;
    while (self && model && !m_queue.isEmpty()) {
        QStringList queue = m_queue;
        const QString id = queue.takeFirst();
        setQueue(queue);
        const bool manual = m_manual.remove(id);
        const auto song = model->tracks().constFind(id);
        // Switching the setting off lets queued automatic songs drop out here, while songs asked
        // for by hand are still looked up.
        if (song == model->tracks().constEnd() || (!manual && !isOn())) {
            dropInFlight(id);
            continue;
        }
        const Track track = *song;
        m_fetching = id;
        showInFlight(id);
        const std::optional<QString> failure = co_await model->fetcher()->fetchOne(track, model->crowd());
        if (!self)
            co_return;
        // Cleared first, as dropInFlight keeps the song that m_fetching names.
        m_fetching.reset();
        dropInFlight(id);
        if (!model)
            break;
        if (failure) {
            m_failures.insert(id, *failure);
            emit failuresChanged();
            model->engine()->log(u"Crowd: "_s + track.artist + dash + track.title + u": "_s + *failure);
            if (failure->contains(u"key"_s)) {
                // Every other song waits for the same key: none is looked up, none shows as
                // in flight.
                const QStringList dropped = m_queue;
                setQueue({});
                for (const QString &other : dropped) {
                    m_manual.remove(other);
                    dropInFlight(other);
                }
            }
            continue;
        }
        ++found;
        const auto record = model->crowd()->records().constFind(id);
        const bool hasData = record != model->crowd()->records().constEnd() && record->listeners.has_value();
        model->engine()->log(u"Crowd"_s + (manual ? QString() : u" as songs play"_s) + u": "_s + track.artist + dash + track.title
                             + u": "_s + (hasData ? u"found"_s : u"Last.fm has no data"_s));
        if (manual) {
            // A song asked for by hand shows its result at once; automatic results are announced
            // together when the queue is empty.
            model->crowdDataChanged();
            if (!isOn())
                setOfferFor(id);
            model->addRatingProposals({id}, false);
        }
    }
    if (!self)
        co_return;
    if (found > 0 && model)
        model->crowdDataChanged();
    // Cleared before the test below, which would otherwise find the look-ahead still running and
    // send no idle signal.
    m_running = false;
    if (isIdle())
        emit idle();
}

void CrowdLookAhead::setOfferFor(const std::optional<QString> &id)
{
    if (m_offerFor == id)
        return;
    m_offerFor = id;
    emit offerForChanged();
}

void CrowdLookAhead::setQueue(const QStringList &queue)
{
    if (m_queue == queue)
        return;
    m_queue = queue;
    emit queueChanged();
}
