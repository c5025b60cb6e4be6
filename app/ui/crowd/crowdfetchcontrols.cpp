/*
 * Holds the choices for a crowd fetch (scope, batch size, Apple genre), starts, pauses and resumes
 * it, and words what it will do. Setters store a choice and call refresh(), and signals of the
 * model, its engine, store and fetcher lead to scheduleRefresh(). rebuild() then copies the
 * fetcher's state into m_state and works out the numbers and the description. busy(), action() and
 * fetch() judge by that copy, not by the fetcher itself. Whether a Last.fm key is stored is
 * learned separately, by the coroutine readKey().
 */
#include "crowdfetchcontrols.h"

#include "crowdfetchresults.h"
#include "crowdstore.h"
#include "format.h"
#include "lastfm.h"
#include "plural.h"
#include "queueengine.h"
#include "userdefaults.h"

#include <QSettings>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Settings keys for the batch size and the Apple choice. The scope has none, as appeared() resets
// it.
const QString batchKey = u"crowdDefaultBatch"_s;
const QString appleKey = u"researchIncludesApple"_s;

} // namespace

CrowdFetchControls::CrowdFetchControls(QObject *parent) : AppModelView(parent)
{
    readPreferences();
}

// Works from the description alone, in two forms: while busy it reads the batch fields and ignores
// the candidate counts, otherwise the reverse.
QString CrowdFetchControls::describe(const Description &d)
{
    if (d.busy) {
        return u"This batch: "_s + Plural::count(d.batchCalibration, u"calibration song"_s)
            + u" (your rated songs, Last.fm only) + "_s
            + Plural::count(d.batchSongs, d.batchAllUnrated ? u"unrated song"_s : u"song"_s)
            + u". Calibration runs first."_s;
    }
    QString text = Format::count(d.candidates) + u' ' + Plural::word(d.candidates, u"song"_s)
        + u" here still to research (Up Next first) · crowd rating data and tags for vibes"_s;
    // The commas on both sides set the phrase off from "in one pass", which follows in either
    // case.
    if (d.includeApple)
        text += u", plus Apple genre,"_s;
    text += u" in one pass"_s;
    if (d.calibration > 0)
        text += u" · also "_s + QString::number(d.calibration)
            + u" of your rated songs once (Last.fm only), to check the crowd against you"_s;
    return text;
}

// The unit is chosen before rounding, so 59.7 seconds reads "about 60 s" and not "about 1 min". 90
// seconds gives "about 2 min" and 5400 gives "about 1.5 h".
QString CrowdFetchControls::durationText(double seconds)
{
    if (seconds < 60.0)
        return u"about "_s + QString::number(qint64(std::round(seconds))) + u" s"_s;
    if (seconds < 3600.0)
        return u"about "_s + QString::number(qint64(std::round(seconds / 60.0))) + u" min"_s;
    return QString::asprintf("about %.1f h", seconds / 3600.0);
}

// These texts are the values in scopeItems() and are what setResearchScope() compares against, so
// both directions stay in step through this one table.
QString CrowdFetchControls::toRaw(AppModel::ResearchScope scope)
{
    switch (scope) {
    case AppModel::ResearchScope::unrated: return u"unrated"_s;
    case AppModel::ResearchScope::upNext: return u"upNext"_s;
    case AppModel::ResearchScope::filters: return u"filters"_s;
    case AppModel::ResearchScope::library: return u"library"_s;
    }
    return {};
}

QString CrowdFetchControls::label(AppModel::ResearchScope scope)
{
    switch (scope) {
    case AppModel::ResearchScope::unrated: return u"Unrated"_s;
    case AppModel::ResearchScope::upNext: return u"Up Next"_s;
    case AppModel::ResearchScope::filters: return u"Filter matches"_s;
    case AppModel::ResearchScope::library: return u"Library"_s;
    }
    return {};
}

// The results view may be null; appeared() and fetch() check before using it.
void CrowdFetchControls::setResults(CrowdFetchResults *results)
{
    if (m_results == results)
        return;
    m_results = results;
    emit resultsChanged();
}

// Finds the scope by its raw text. An unknown text matches none and leaves the choice as it was;
// the current one causes no signal and no refresh.
void CrowdFetchControls::setResearchScope(const QString &raw)
{
    for (const AppModel::ResearchScope scope : AppModel::allResearchScopes()) {
        if (toRaw(scope) != raw || scope == m_scope)
            continue;
        m_scope = scope;
        emit researchScopeChanged();
        refresh();
    }
}

QVariantList CrowdFetchControls::scopeItems()
{
    QVariantList items;
    for (const AppModel::ResearchScope scope : AppModel::allResearchScopes())
        items.append(QVariantMap{{u"value"_s, toRaw(scope)}, {u"label"_s, label(scope)}});
    return items;
}

// Negative sizes are refused, but 0 is accepted, and a size need not be one of batchChoices. The
// value is stored at once and so outlives the view.
void CrowdFetchControls::setBatch(int batch)
{
    if (batch == m_batch || batch < 0)
        return;
    m_batch = batch;
    UserDefaults::set(QSettings(), batchKey, batch);
    emit batchChanged();
    refresh();
}

QVariantList CrowdFetchControls::batchItems()
{
    QVariantList items;
    for (const int n : batchChoices)
        items.append(QVariantMap{{u"value"_s, n}, {u"label"_s, Format::count(n)}});
    return items;
}

void CrowdFetchControls::setIncludeApple(bool on)
{
    if (on == m_includeApple)
        return;
    m_includeApple = on;
    UserDefaults::set(QSettings(), appleKey, on);
    emit includeAppleChanged();
    refresh();
}

QString CrowdFetchControls::fetchState() const
{
    return CrowdFetchResults::toRaw(m_state);
}

bool CrowdFetchControls::busy() const
{
    return m_state == CrowdFetcher::State::running || m_state == CrowdFetcher::State::paused;
}

// Every state other than running and paused offers a fetch. act() compares these same texts, so a
// renamed one must change there too.
QString CrowdFetchControls::action() const
{
    switch (m_state) {
    case CrowdFetcher::State::running: return u"pause"_s;
    case CrowdFetcher::State::paused: return u"resume"_s;
    default: return u"fetch"_s;
    }
}

// Shows the songs the next fetch would really take, which can be fewer than the chosen batch size.
QString CrowdFetchControls::fetchTitle() const
{
    return u"Fetch "_s + Format::count(m_fetchCount);
}

QString CrowdFetchControls::fetchHelp() const
{
    return u"Fetch crowd data for the next "_s + Format::count(m_fetchCount) + u' ' + Plural::word(m_fetchCount, u"song"_s) + u" (↩)"_s;
}

void CrowdFetchControls::setShowingKey(bool on)
{
    if (on == m_showingKey)
        return;
    m_showingKey = on;
    emit showingKeyChanged();
}

// Starts each showing afresh: preferences are read again in case they were written elsewhere, the
// scope returns to unrated and the key sheet is closed. The scope is set directly rather than
// through its setter, which leaves the refresh to the single call at the end.
void CrowdFetchControls::appeared()
{
    readPreferences();
    if (m_scope != AppModel::ResearchScope::unrated) {
        m_scope = AppModel::ResearchScope::unrated;
        emit researchScopeChanged();
    }
    setShowingKey(false);
    readKey();
    if (m_results)
        m_results->appeared();
    refresh();
}

void CrowdFetchControls::act()
{
    const QString which = action();
    if (which == u"pause"_s)
        pause();
    else if (which == u"resume"_s)
        resume();
    else
        fetch();
}

// Does nothing while a batch runs, so the default key can start or resume a fetch but never pause
// one.
void CrowdFetchControls::defaultAction()
{
    if (m_state != CrowdFetcher::State::running)
        act();
}

// Does nothing without a model, during a running or paused batch, or when canFetch() refuses.
// After the start the results switch to the batch, and the refresh picks up the fetcher's new
// state.
void CrowdFetchControls::fetch()
{
    if (!m_model || busy() || !canFetch())
        return;
    m_model->startCrowdFetch(m_scope, m_batch, m_includeApple);
    if (m_results)
        m_results->setScope(CrowdFetchResults::Scope::batch);
    refresh();
}

// Needs no refresh of its own: a state change returns through the fetcher's stateChanged,
// connected in attach().
void CrowdFetchControls::pause()
{
    if (m_model)
        m_model->fetcher()->pause();
}

void CrowdFetchControls::resume()
{
    if (m_model)
        m_model->resumeCrowdFetch();
}

// The key may have been entered or removed in the sheet, so it is read again.
void CrowdFetchControls::keySheetClosed()
{
    setShowingKey(false);
    readKey();
}

void CrowdFetchControls::readPreferences()
{
    QSettings settings;
    bool ok = false;
    const int stored = settings.value(batchKey, defaultBatch).toInt(&ok);
    // A negative or unreadable value written by other means counts as the default.
    const int batch = ok && stored >= 0 ? stored : defaultBatch;
    const bool apple = settings.value(appleKey, true).toBool();
    // Sets the fields directly, since setBatch() and setIncludeApple() would write the value back
    // and turn a mere default into a stored preference. Signals go out for real changes alone.
    if (batch != m_batch) {
        m_batch = batch;
        emit batchChanged();
    }
    if (apple != m_includeApple) {
        m_includeApple = apple;
        emit includeAppleChanged();
    }
}

QCoro::Task<> CrowdFetchControls::readKey()
{
    // This object and the fetcher's Last.fm client can be destroyed while the coroutine waits,
    // hence the guarded pointers; self is tested before any member is touched again.
    QPointer<CrowdFetchControls> self(this);
    QPointer<LastFm> lastfm = m_model ? m_model->fetcher()->lastfm() : nullptr;
    if (!lastfm)
        co_return;
    // Reads can overlap, as attach(), appeared() and keySheetClosed() each start one. If read 1 is
    // still waiting when read 2 raises the counter to 2, read 1 finds 1 against 2 on resuming and
    // drops its answer, so an older result cannot replace a newer one.
    const quint64 read = ++m_keyRead;
    const std::optional<QString> key = co_await lastfm->storedKey();
    if (!self || read != m_keyRead)
        co_return;
    // Taken before the two fields change, so that keyChanged goes out only when the prompt appears
    // or disappears.
    const bool before = showsKeyPrompt();
    m_keyKnown = true;
    m_hasKey = key.has_value();
    if (before != showsKeyPrompt())
        emit keyChanged();
}

// Connects whatever can alter the candidates, the calibration songs or the batch. A new input to
// rebuild() needs its signal here, or the controls keep showing old numbers.
void CrowdFetchControls::attach(AppModel &model)
{
    for (auto signal : {&AppModel::tracksChanged, &AppModel::filterValueChanged, &AppModel::matchCountChanged})
        connect(&model, signal, this, &CrowdFetchControls::scheduleRefresh);
    connect(model.engine(), &QueueEngine::upcomingChanged, this, &CrowdFetchControls::scheduleRefresh);
    connect(model.engine(), &QueueEngine::matchCountChanged, this, &CrowdFetchControls::scheduleRefresh);
    CrowdStore *store = model.crowd();
    for (auto signal : {&CrowdStore::recordsChanged, &CrowdStore::albumGenresChanged, &CrowdStore::artistsChanged})
        connect(store, signal, this, &CrowdFetchControls::scheduleRefresh);
    for (auto signal : {&CrowdFetcher::stateChanged, &CrowdFetcher::batchChanged})
        connect(model.fetcher(), signal, this, &CrowdFetchControls::scheduleRefresh);
    readKey();
}

void CrowdFetchControls::rebuild()
{
    if (!m_model)
        return;
    const CrowdFetcher &fetcher = *m_model->fetcher();
    // Must come first: busy() reads m_state, and the branch below depends on it.
    m_state = fetcher.state();
    Description d;
    d.busy = busy();
    d.includeApple = m_includeApple;
    if (d.busy) {
        // Nothing of the controls shows the candidates while a batch runs: they wait.
        d.batchCalibration = fetcher.batchCalibration();
        d.batchSongs = fetcher.batchSongs();
        // A single rated song, or one no longer in the library, makes the text say "song" instead
        // of "unrated song".
        d.batchAllUnrated = std::all_of(fetcher.batchIDs().cbegin(), fetcher.batchIDs().cend(), [this](const QString &id) {
            const auto song = m_model->tracks().constFind(id);
            return song != m_model->tracks().constEnd() && song->stars() == Stars::unrated;
        });
    } else {
        const QList<Track> candidates = m_model->crowdCandidates(m_scope, m_includeApple);
        // Takes the front of the list, so the order of the candidates decides what is fetched
        // next. With 120 candidates and a batch of 200 it yields 120, the number on the button.
        const QList<Track> songs = candidates.mid(0, m_batch);
        // Picked from the whole library, whatever scope is chosen.
        const QList<Track> calibration = CrowdFetcher::calibrationSongs(m_model->tracks().values(), *m_model->crowd());
        m_candidates = int(candidates.size());
        m_fetchCount = int(songs.size());
        m_calibration = int(calibration.size());
        // Covers the songs of the next batch plus the calibration, not all the candidates.
        m_estimate = CrowdFetcher::estimatedSeconds(songs, calibration, m_includeApple, *m_model->crowd());
        d.candidates = candidates.size();
        d.calibration = calibration.size();
    }
    m_description = describe(d);
    emit changed();
}
