/*
 * Lists songs with the vibes suggested for them, and writes the accepted ones to the library.
 * rebuild() walks the look-up store once and fills the lists and counts that the texts, buttons
 * and selection then read; the row model calls back into row() for a song's details. Ticks are
 * kept by song ID apart from these lists, so they count only where a list still holds the song.
 * Accepting goes through coroutines that queue a write, wait, and then mark the vibe accepted in
 * the store, whose change signal leads back to rebuild(). Those coroutines can outlive the window,
 * so they check their pointers after each wait.
 */
#include "vibereviewlist.h"

#include "appmodel.h"
#include "artworkcache.h"
#include "error.h"
#include "featureusage.h"
#include "infoviews.h"
#include "musicwriter.h"
#include "plural.h"
#include "queueengine.h"
#include "rowcover.h"
#include "vibestore.h"
#include "vibetext.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QStringList &showNames()
{
    // A name's position is the number of its Show case: show() indexes by the enum and setShow()
    // casts the index back. Reordering one means reordering the other.
    static const QStringList names{u"run"_s, u"waiting"_s, u"nothing"_s, u"all"_s};
    return names;
}

using Placed = std::pair<QDateTime, QString>;

// A song's place in the lists: its last look-up's date and its ID.
Placed placeOf(const QString &id, const VibeSongRecord &record)
{
    // The last entry of lookups is taken as the latest. A song without any gets an invalid date,
    // which comesFirst() puts at the end.
    return {record.lookups.isEmpty() ? QDateTime() : record.lookups.constLast().date, id};
}

// Newest last look-up first, then by ID; songs never looked up last. Equal dates by ID:
// the store's hash has no order of its own (it changes from one run to the next), and
// the list, Select All and the order of the writes follow this.
bool comesFirst(const Placed &a, const Placed &b)
{
    // Validity is compared before the dates, so a song with a date comes before one without,
    // whatever that date is.
    if (a.first.isValid() != b.first.isValid())
        return a.first.isValid();
    if (a.first != b.first)
        return a.first > b.first;
    // IDs are unique in the store, so two different songs are never equal here. orderHolds()
    // relies on that strictness.
    return a.second < b.second;
}

// Every song of the store in the lists' order.
QStringList inOrder(const VibeLookupStore &store)
{
    QList<Placed> found;
    // Dates are copied out first, so sorting compares small pairs and doesn't go back to the hash
    // for each comparison.
    found.reserve(store.songs.size());
    for (auto song = store.songs.constBegin(); song != store.songs.constEnd(); ++song)
        found.append(placeOf(song.key(), song.value()));
    std::sort(found.begin(), found.end(), comesFirst);
    QStringList ids;
    ids.reserve(found.size());
    for (const Placed &entry : std::as_const(found))
        ids.append(entry.second);
    return ids;
}

// Whether the order still holds every song of the store in the lists' order: decisions
// (a thousand accepts) keep it, a look-up moves its song. One pass, no sorting.
bool orderHolds(const QStringList &order, const VibeLookupStore &store)
{
    // Equal size, each ID found in the store and a strict order, which rules out an ID appearing
    // twice, together show that no song is missing.
    if (order.size() != store.songs.size())
        return false;
    std::optional<Placed> previous;
    for (const QString &id : order) {
        const auto song = store.songs.constFind(id);
        if (song == store.songs.constEnd())
            return false;
        Placed place = placeOf(id, *song);
        // Comparing neighbours is enough, as the order is transitive. An equal pair fails too,
        // since a song doesn't come before itself.
        if (previous && !comesFirst(*previous, place))
            return false;
        previous = std::move(place);
    }
    return true;
}

// Whether a suggestion of the song still waits (without copying them out: the lists are
// worked out over every looked-up song at each update).
bool hasPending(const VibeSongRecord &record)
{
    return std::any_of(record.suggestions.cbegin(), record.suggestions.cend(),
                       [](const VibeSuggestion &s) { return s.status == SuggestionStatus::pending; });
}

// Adds a plain "s" for counts other than 1: "1 song", "3 others". It suits words with a regular
// plural.
QString plural(qint64 n, const QString &word) { return QString::number(n) + u' ' + word + (n == 1 ? u""_s : u"s"_s); }

} // namespace

// The row model asks for a row through the callback, possibly before a model is attached; row()
// and badge() dereference m_model, so the callback answers with an empty map until then. Data
// changes lead to a rebuild at most every 250 ms, while saving progress has its own, quicker
// spacing and rebuilds nothing.
VibeReviewList::VibeReviewList(QObject *parent)
    : AppModelView(parent)
    , m_rows(new VibeReviewModel([this](const QString &id) { return m_model ? row(id) : QVariantMap(); }, this))
    , m_dataRefresh(this, 250, [this] { scheduleRefresh(); })
    , m_progressRefresh(this, 100, [this] {
        // No rebuild follows here, so the callback restarts the clock itself. Without this the
        // spacing would never begin and each request would emit at once.
        m_progressRefresh.updated();
        emit progressChanged();
    })
{
}

void VibeReviewList::setRunner(LookUpVibesRunner *runner)
{
    if (m_runner == runner)
        return;
    // Without this a replaced runner would go on triggering refreshes of a list that no longer
    // shows it.
    if (m_runner)
        disconnect(m_runner, nullptr, this, nullptr);
    m_runner = runner;
    if (m_runner)
        connect(m_runner, &LookUpVibesRunner::progressChanged, this, &VibeReviewList::scheduleRefresh);
    emit runnerChanged();
    scheduleRefresh();
}

QString VibeReviewList::show() const { return showNames().at(qsizetype(m_show)); }

void VibeReviewList::setShow(const QString &raw)
{
    for (qsizetype i = 0; i < showNames().size(); ++i) {
        // An unknown name or the one already shown changes nothing. Ticks are left alone, as the
        // selection methods pick out those that matter in the new list.
        if (raw == showNames().at(i) && Show(i) != m_show) {
            m_show = Show(i);
            refresh();
            return;
        }
    }
}

// ---- The model.

void VibeReviewList::attach(AppModel &model)
{
    // Store and library change in bursts while many vibes are written, so both go through the same
    // spaced refresh instead of rebuilding for each change.
    connect(model.vibeStore(), &VibeStore::dataChanged, this, [this] { m_dataRefresh.request(); });
    connect(&model, &AppModel::tracksChanged, this, [this] { m_dataRefresh.request(); });
    // Play Next is enabled by the engine's state, so a change of it has to reach the buttons.
    connect(model.engine(), &QueueEngine::statusChanged, this, &VibeReviewList::scheduleRefresh);
    if (model.artworkCache())
        connect(model.artworkCache(), &ArtworkCache::imagesChanged, this, &VibeReviewList::scheduleRefresh);
}

void VibeReviewList::rebuild()
{
    // Restarts the spacing whatever caused this rebuild, so a data change just after it waits
    // instead of rebuilding again.
    m_dataRefresh.updated();
    // The lists and counts below are filled by adding, so leftovers from the last pass would be
    // counted twice. m_order is kept, to save sorting it again.
    m_listed.clear();
    m_noResult.clear();
    m_pendingListed.clear();
    m_highCounts = {0, 0};
    m_pendingCount = 0;
    m_lookedUpCount = 0;
    // Without a model the list empties and both signals still go out, so no old text or count
    // stays on screen.
    if (!m_model) {
        m_order.clear();
        m_rows->setIDs({});
        emit changed();
        emit progressChanged();
        return;
    }
    const VibeLookupStore &store = m_model->vibeStore()->data();
    const AppModel::TrackMap &tracks = m_model->tracks();
    // Sorted again only when the look-ups changed; otherwise each update is a few passes.
    if (!orderHolds(m_order, store))
        m_order = inOrder(store);
    for (const QString &id : std::as_const(m_order)) {
        // The ID was just checked against, or taken from, this store, so the iterator can be
        // dereferenced without comparing it with the end.
        const VibeSongRecord &record = *store.songs.constFind(id);
        const bool lookedUp = !record.lookups.isEmpty();
        const qsizetype pending = std::count_if(record.suggestions.cbegin(), record.suggestions.cend(),
                                                [](const VibeSuggestion &s) { return s.status == SuggestionStatus::pending; });
        // A song gone from the library can be neither shown nor written: it waits for nothing.
        if (tracks.contains(id))
            m_pendingCount += pending;
        m_lookedUpCount += lookedUp ? 1 : 0;
        // No result means looked up without a single suggestion. A song whose suggestions were all
        // rejected or skipped still has them in its record and doesn't belong here.
        if (lookedUp && record.suggestions.isEmpty() && tracks.contains(id))
            m_noResult.append(id);
        // Waiting lists what its count counts: a song gone from the library has no row and
        // nothing of it can be written, so it waits for nothing.
        if ((m_show == Show::waiting && pending > 0 && tracks.contains(id)) || (m_show == Show::all && lookedUp))
            m_listed.append(id);
    }
    // This run keeps the runner's own order, while the other lists follow m_order.
    if (m_show == Show::run)
        m_listed = m_runner ? m_runner->ids() : QStringList();
    else if (m_show == Show::nothing)
        m_listed = m_noResult;
    QStringList rows;
    rows.reserve(m_listed.size());
    for (const QString &id : std::as_const(m_listed)) {
        // The runner's IDs and the looked-up songs may include some that have left the library;
        // these get no row and no part in the selection.
        if (!tracks.contains(id))
            continue;
        rows.append(id);
        const auto record = store.songs.constFind(id);
        // A song of the current run may have no record in the store yet. It keeps its row but
        // there is nothing to accept.
        if (record == store.songs.constEnd() || !hasPending(*record))
            continue;
        // Built from the listed songs, so Select All and Accept All High act on the list being
        // shown and not on the whole store.
        m_pendingListed.append(id);
        const qint64 high = std::count_if(record->suggestions.cbegin(), record->suggestions.cend(), [](const VibeSuggestion &s) {
            return s.status == SuggestionStatus::pending && s.confidence == VibeConfidence::high;
        });
        // first counts songs and second counts vibes. A song with two high suggestions waiting and
        // another with one high and one medium give {2, 3}.
        m_highCounts.first += high > 0 ? 1 : 0;
        m_highCounts.second += high;
    }
    // The lists and counts are complete before the model is told, as this may make it ask for rows
    // straight away.
    m_rows->setIDs(std::move(rows));
    emit changed();
    // The progress properties have their own signal, so a rebuild has to send it as well.
    emit progressChanged();
}

QVariantMap VibeReviewList::badge(const QString &id) const
{
    const auto make = [](const QString &word, const QString &symbol, const QString &tone, const QString &help = {}) {
        return QVariantMap{{u"word"_s, word}, {u"symbol"_s, symbol}, {u"tone"_s, tone}, {u"help"_s, help}};
    };
    using Kind = LookUpVibesRunner::SongStatus::Kind;
    // A song the run never reached, once it has ended or stopped, reads as it did before
    // the run: "waiting…" is said only of a look-up still to come.
    if (m_runner && m_runner->status().contains(id)
        && (m_runner->status().value(id).kind != Kind::waiting || awaitsThisRun(id))) {
        const LookUpVibesRunner::SongStatus status = m_runner->status().value(id);
        switch (status.kind) {
        case Kind::waiting: return make(u"waiting…"_s, u"hourglass"_s, u"tertiary"_s);
        case Kind::known:
            return status.searched ? make(u"known via web"_s, u"globe"_s, u"blue"_s)
                                   : make(u"known"_s, u"checkmark"_s, u"green"_s);
        case Kind::artistOnly: return make(u"artist only"_s, u"person"_s, u"tertiary"_s);
        case Kind::unknown: return make(u"doesn't know"_s, u"questionmark"_s, u"tertiary"_s);
        // The runner's message travels as the help text; the badge itself stays one word.
        case Kind::failed: return make(u"failed"_s, u"exclamationmark.triangle"_s, u"red"_s, status.message);
        }
    }
    const VibeLookupStore &store = m_model->vibeStore()->data();
    const auto record = store.songs.constFind(id);
    if (record == store.songs.constEnd())
        return {};
    // From here on the badge comes from the stored look-ups. A song without any gets an empty map,
    // that is, no badge.
    const std::optional<VibeLookupRecord> last = record->lastLookup();
    if (!last)
        return {};
    // The stored form doesn't tell artist only from unknown: both read "not known", unlike during
    // a run.
    if (last->knows != VibeKnows::song)
        return make(u"not known"_s, u"questionmark"_s, u"tertiary"_s);
    return last->webSearch ? make(u"known via web"_s, u"globe"_s, u"blue"_s) : make(u"known"_s, u"checkmark"_s, u"green"_s);
}

bool VibeReviewList::awaitsThisRun(const QString &id) const
{
    // A waiting status left over from a stopped or finished run doesn't count, so the run itself
    // has to be going on.
    if (!m_runner || m_runner->state().kind != LookUpVibesRunner::State::Kind::running)
        return false;
    const auto status = m_runner->status().constFind(id);
    return status != m_runner->status().constEnd() && status->kind == LookUpVibesRunner::SongStatus::Kind::waiting;
}

QVariantMap VibeReviewList::row(const QString &id) const
{
    // A song missing from the library would give a default Track here, but rebuild() passes the
    // row model library songs only.
    const Track &track = m_model->tracks().value(id);
    const VibeLookupStore &store = m_model->vibeStore()->data();
    const auto record = store.songs.constFind(id);
    QVariantList pills;
    // The tick box follows the vibes that wait, shown or not: the song is selectable, so
    // Select All ticks it and Accept Selected writes them.
    const bool pending = record != store.songs.constEnd() && hasPending(*record);
    // A song the running look-up has yet to ask about shows "waiting…" alone: the pills of
    // an earlier look-up beside it would read as this run's answer.
    if (record != store.songs.constEnd() && !awaitsThisRun(id)) {
        for (const VibeSuggestion &suggestion : record->suggestions) {
            // Accepted and rejected suggestions keep their pills; skipped ones disappear from the
            // row.
            if (suggestion.status != SuggestionStatus::skipped)
                pills.append(VibeText::pill(suggestion));
        }
    }
    // Three stars give three characters in starsOn and two in starsOff. An unrated song gets two
    // empty strings, not five pale stars.
    const int stars = toRaw(track.stars());
    QString subtitle = track.artist;
    // The year is optional; without it the subtitle is the artist alone, with no separator left
    // hanging.
    if (track.year)
        subtitle += u" · "_s + QString::number(*track.year);
    return {{u"id"_s, id},
            {u"title"_s, track.title},
            {u"subtitle"_s, subtitle},
            {u"placeholder"_s, track.album.isEmpty() ? track.artist : track.album},
            {u"cover"_s, m_model->artworkCache() ? RowCover::address(*m_model->artworkCache(), id) : QUrl()},
            {u"starsOn"_s, QString(stars, QChar(0x2605))},
            {u"starsOff"_s, stars > 0 ? QString(5 - stars, QChar(0x2605)) : QString()},
            {u"badge"_s, badge(id)},
            {u"pills"_s, pills},
            {u"ticked"_s, m_ticked.contains(id)},
            {u"tickEnabled"_s, pending || m_show == Show::nothing}};
}

// ---- Derived lists and texts.

QStringList VibeReviewList::selectable() const { return m_show == Show::nothing ? m_noResult : m_pendingListed; }

// Goes through the list and not the set of ticks, so the result has the order shown on screen and
// leaves out ticked songs that are hidden or have nothing waiting.
QStringList VibeReviewList::selected() const
{
    QStringList ids;
    for (const QString &id : m_pendingListed) {
        if (m_ticked.contains(id))
            ids.append(id);
    }
    return ids;
}

// With no ticks the hand-offs take the whole list: of 40 songs without a result, 3 ticked gives
// those 3 and none ticked gives the 40.
QStringList VibeReviewList::handOffTargets() const
{
    QStringList ticked;
    for (const QString &id : m_noResult) {
        if (m_ticked.contains(id))
            ticked.append(id);
    }
    return ticked.isEmpty() ? m_noResult : ticked;
}

QVariantList VibeReviewList::segments() const
{
    // The values are the names setShow() accepts. The counts come from the last rebuild() and
    // cover the store, whichever list is shown.
    return {QVariantMap{{u"value"_s, u"run"_s}, {u"label"_s, u"This run"_s}},
            QVariantMap{{u"value"_s, u"waiting"_s}, {u"label"_s, QString(u"Waiting "_s + QString::number(m_pendingCount))}},
            QVariantMap{{u"value"_s, u"nothing"_s}, {u"label"_s, QString(u"No result "_s + QString::number(m_noResult.size()))}},
            QVariantMap{{u"value"_s, u"all"_s}, {u"label"_s, QString(u"All looked up "_s + QString::number(m_lookedUpCount))}}};
}

QString VibeReviewList::emptySymbol() const
{
    // This run and All share the last case, here and in emptyTitle().
    return m_show == Show::waiting ? u"checkmark.seal"_s : m_show == Show::nothing ? u"sparkles"_s : u"wand.and.sparkles"_s;
}

QString VibeReviewList::emptyTitle() const
{
    return m_show == Show::waiting   ? u"No suggestions waiting"_s
        : m_show == Show::nothing ? u"Every song looked up got suggestions"_s
                                  : u"Choose songs above, then Look Up"_s;
}

QString VibeReviewList::emptySubtitle() const
{
    return m_show == Show::run
        ? u"Claude's suggestions appear here as pills: click one to add it to the song's tags, ✕ to reject it."_s
        : QString();
}

QString VibeReviewList::selectedChip() const
{
    const QStringList list = selectable();
    if (list.isEmpty())
        return {};
    // Counted over the selectable songs: five ticks of which two are in a list of twelve read "2
    // of 12 selected".
    const qint64 ticked = std::count_if(list.cbegin(), list.cend(), [this](const QString &id) { return m_ticked.contains(id); });
    return QString::number(ticked) + u" of "_s + QString::number(list.size()) + u" selected"_s;
}

bool VibeReviewList::selectedChipActive() const
{
    // Looks at the same songs as selectedChip(), so the chip isn't lit by a tick in another list.
    const QStringList list = selectable();
    return std::any_of(list.cbegin(), list.cend(), [this](const QString &id) { return m_ticked.contains(id); });
}

bool VibeReviewList::showsHint() const
{
    return !m_runner || m_runner->state().kind == LookUpVibesRunner::State::Kind::idle;
}

QVariantList VibeReviewList::runChips() const
{
    // Also the null check for what follows: past this point there is a runner and it has started.
    if (showsHint())
        return {};
    const auto chip = [](const QString &text, const QString &tone) {
        return QVariantMap{{u"text"_s, text}, {u"tone"_s, tone}};
    };
    QVariantList chips{chip(QString::number(m_runner->knownCount()) + u" known"_s, u"green"_s)};
    if (m_runner->viaWebCount() > 0)
        chips << chip(QString::number(m_runner->viaWebCount()) + u" via web"_s, u"blue"_s);
    chips << chip(QString::number(m_runner->notKnownCount()) + u" not known"_s, u"tertiary"_s)
          << chip(VibeText::formatDollars(m_runner->cost()), u"purple"_s);
    return chips;
}

QString VibeReviewList::selectTitle() const
{
    const QStringList list = selectable();
    // all_of is true for an empty list, so without the first test an empty list would offer Select
    // None.
    const bool all = !list.isEmpty()
        && std::all_of(list.cbegin(), list.cend(), [this](const QString &id) { return m_ticked.contains(id); });
    // toggleSelectAll() compares this title to decide what to do, so changing the wording here
    // changes its behaviour unless both change together.
    return all ? u"Select None"_s : u"Select All"_s;
}

QString VibeReviewList::acceptSelectedTitle() const
{
    // Counts songs, while highTitle() counts vibes.
    return u"Accept Selected ("_s + QString::number(selected().size()) + u')';
}

QString VibeReviewList::highTitle() const
{
    return u"Accept All High ("_s + QString::number(highCounts().second) + u")…"_s;
}

QString VibeReviewList::highConfirmTitle() const
{
    // The order is songs, then vibes, as rebuild() fills the pair.
    const auto [songs, vibes] = highCounts();
    return u"Add "_s + Plural::count(vibes, u"high-confidence vibe"_s) + u" to "_s + Plural::count(songs, u"song"_s) + u"?"_s;
}

QString VibeReviewList::highConfirmButton() const
{
    return u"Add "_s + Plural::count(highCounts().second, u"Vibe"_s);
}

QString VibeReviewList::playNextTitle() const
{
    return u"Play Next ("_s + QString::number(handOffTargets().size()) + u')';
}

bool VibeReviewList::playNextEnabled() const
{
    // Needs a running queue besides something to hand over, as the songs go into Up Next.
    return handOffEnabled() && m_model && m_model->engine()->status().kind == QueueEngine::StatusKind::running;
}

QString VibeReviewList::reviewTitle() const
{
    return u"Play as Review List ("_s + QString::number(handOffTargets().size()) + u')';
}

QString VibeReviewList::playlistConfirmTitle() const
{
    return u"Make a playlist of "_s + Plural::count(handOffTargets().size(), u"song"_s) + u"?"_s;
}

QString VibeReviewList::statusKind(const QString &text)
{
    // The kind is read off the text: an ellipsis or something like "3 of 10" means working. The
    // playlist texts set further down depend on this, "Making playlist…" among them.
    static const QRegularExpression progress(u"[0-9]+ of [0-9]+"_s);
    if (text.contains(u'…') || progress.match(text).hasMatch())
        return u"working"_s;
    // The prefix stops before the apostrophe, so it matches with a straight or a curly one.
    return text.startsWith(u"Couldn"_s) ? u"error"_s : u"success"_s;
}

QString VibeReviewList::failureSummary(qint64 failures, const QString &reason)
{
    return plural(failures, u"song"_s) + u" couldn't be updated: "_s + reason;
}

QVariantMap VibeReviewList::status() const
{
    const auto capsule = [](const QString &kind, const QString &title, const QString &detail, bool dismissable = false) {
        return QVariantMap{{u"kind"_s, kind}, {u"title"_s, title}, {u"detail"_s, detail}, {u"dismissable"_s, dismissable}};
    };
    // The order of the tests is the priority: saving hides the playlist message, which hides the
    // run. The run's capsule comes back by itself once the others are gone.
    if (m_saving)
        return capsule(u"working"_s,
                       u"Saving "_s + QString::number(m_saving->done) + u" of "_s + QString::number(m_saving->total) + u"…"_s,
                       u"Adding vibes to the songs' tags"_s);
    // The playlist message belongs to the list of songs without a result and stays hidden, not
    // lost, while another list is shown. It's the one capsule that can be dismissed.
    if (m_show == Show::nothing && m_playlistStatus)
        return capsule(statusKind(*m_playlistStatus), *m_playlistStatus, {}, true);
    if (!m_runner)
        return {};
    using Kind = LookUpVibesRunner::State::Kind;
    switch (m_runner->state().kind) {
    case Kind::running:
        return capsule(u"working"_s,
                       u"Looking up "_s + QString::number(m_runner->done()) + u" of "_s
                           + QString::number(m_runner->ids().size()),
                       QString::number(m_runner->knownCount()) + u" known · "_s
                           + QString::number(m_runner->notKnownCount()) + u" not known · "_s
                           + VibeText::formatDollars(m_runner->cost()));
    case Kind::done:
        return capsule(u"success"_s, u"Looked up "_s + Plural::count(m_runner->done(), u"song"_s),
                       QString::number(m_runner->knownCount()) + u" known ("_s
                           + QString::number(m_runner->viaWebCount()) + u" via web) · "_s
                           + VibeText::formatDollars(m_runner->cost()));
    case Kind::stopped: return capsule(u"warning"_s, u"Stopped"_s, m_runner->state().text);
    case Kind::idle: break;
    }
    // An idle runner gives an empty map, which showsHandOffHint() takes as room for its hint.
    return {};
}

bool VibeReviewList::showsHandOffHint() const { return status().isEmpty() && m_show == Show::nothing; }

double VibeReviewList::progress() const
{
    // Saving goes before the run here as in status(), so the bar and the text speak of the same
    // work. 25 of 100 gives 0.25; the max() keeps an empty total from dividing by zero.
    if (m_saving)
        return double(m_saving->done) / double(std::max<qint64>(m_saving->total, 1));
    if (!m_runner || m_runner->state().kind == LookUpVibesRunner::State::Kind::idle)
        return 0.0;
    return double(m_runner->done()) / double(std::max<qsizetype>(m_runner->ids().size(), 1));
}

bool VibeReviewList::progressActive() const
{
    // A finished or stopped run still has a progress value but isn't active.
    return m_saving || (m_runner && m_runner->state().kind == LookUpVibesRunner::State::Kind::running);
}

// Both confirmations share confirmingChanged, so it is sent only on a real change.
void VibeReviewList::setConfirmingHigh(bool on)
{
    if (on == m_confirmingHigh)
        return;
    m_confirmingHigh = on;
    emit confirmingChanged();
}

void VibeReviewList::setConfirmingPlaylist(bool on)
{
    if (on == m_confirmingPlaylist)
        return;
    m_confirmingPlaylist = on;
    emit confirmingChanged();
}

// ---- Ticks and decisions.

void VibeReviewList::setTicked(const QString &songID, bool on)
{
    if (on == m_ticked.contains(songID))
        return;
    if (on)
        m_ticked.insert(songID);
    else
        m_ticked.remove(songID);
    // The rows carry their tick, and the chip and titles count them, so they're all worked out
    // again.
    refresh();
}

void VibeReviewList::toggleSelectAll()
{
    const QStringList list = selectable();
    if (list.isEmpty())
        return;
    // Either branch replaces the whole set, so ticks left on songs outside the current selectable
    // list are dropped too.
    if (selectTitle() == u"Select None"_s)
        m_ticked.clear();
    else
        m_ticked = QSet<QString>(list.cbegin(), list.cend());
    refresh();
}

void VibeReviewList::rejectPill(const QString &songID, const QString &name)
{
    // Touches the store and not the library. The row follows through the store's dataChanged
    // signal.
    if (m_model)
        m_model->vibeStore()->decide(name, songID, SuggestionStatus::rejected);
}

void VibeReviewList::acceptPill(const QString &songID, const QString &name)
{
    if (!m_model)
        return;
    FeatureUsage::shared().record(FeatureID::acceptVibes);
    // The task isn't awaited: the coroutine goes on by itself and reports through the store or the
    // error text.
    acceptPillBody(songID, name);
}

QStringList VibeReviewList::stillPending(const QString &songID, const QStringList &names) const
{
    if (!m_model)
        return {};
    // Names are compared as NameKey, while the result keeps the order and spelling of the names
    // passed in. Names no longer waiting are dropped, so asking again after a wait respects what
    // was decided in between.
    QSet<NameKey> pending;
    for (const VibeSuggestion &suggestion : m_model->vibeStore()->data().pendingSuggestions(songID))
        pending.insert(NameKey(suggestion.name));
    QStringList kept;
    for (const QString &name : names) {
        if (pending.contains(NameKey(name)))
            kept.append(name);
    }
    return kept;
}

QString VibeReviewList::failureReason(const AppModel &model, const QString &songID)
{
    // A song gone from the library is the cause in itself, so it's tested before the save state.
    // That state's message is used only when it is a failure with a text.
    if (!model.tracks().contains(songID))
        return u"the song is no longer in the library"_s;
    const AppModel::SaveState &state = model.saveState();
    return state.kind == AppModel::SaveState::Kind::failed && !state.message.isEmpty() ? state.message
                                                                                       : u"unknown error"_s;
}

// The arguments are taken by value: the coroutine goes on after acceptPill() has returned, when
// references to its arguments may be dangling.
QCoro::Task<> VibeReviewList::acceptPillBody(QString songID, QString name)
{
    QPointer<VibeReviewList> self(this);
    QPointer<AppModel> model = m_model;
    // The vibe is read again when the write's turn comes: rejected meanwhile, it is not written.
    // (Named, not a temporary of the co_await expression: g++ 12 mishandles those.)
    std::function<QStringList()> names = [self, songID, name] {
        // Called later, when the view may be gone. The list is then empty and nothing is asked to
        // be written, unlike in saveAcceptedVibes(), which carries on with its own names.
        return self ? self->stillPending(songID, {name}) : QStringList();
    };
    const bool ok = co_await model->queueVibeWrite(std::move(names), songID);
    // The window or the model may have gone during the wait, and everything below uses them,
    // members of this object included.
    if (!self || !model)
        co_return;
    if (ok) {
        // Asked once more, since the vibe may have been decided while the write was under way; a
        // rejection from that time isn't overwritten.
        if (!stillPending(songID, {name}).isEmpty())
            model->vibeStore()->decide(name, songID, SuggestionStatus::accepted);
        co_return;
    }
    if (model->saveState().kind == AppModel::SaveState::Kind::failed) {
        // With the window on screen the error appears in it. Otherwise it goes to the app's
        // notices, where it can be seen.
        if (m_shown)
            m_writeError = model->saveState().message;
        else
            tellFailure(self, *model, 1, {songID}, failureReason(*model, songID));
    }
    refresh();
}

void VibeReviewList::decide(const QStringList &songIDs, SuggestionStatus status)
{
    if (!m_model)
        return;
    for (const QString &id : songIDs) {
        // Holds its own list, because decide() changes the store's suggestions while the loop goes
        // through them.
        const QList<VibeSuggestion> pending = m_model->vibeStore()->data().pendingSuggestions(id);
        for (const VibeSuggestion &suggestion : pending)
            m_model->vibeStore()->decide(suggestion.name, id, status);
    }
    // The songs have nothing left waiting, so their ticks go too; they would otherwise return with
    // the next look-up.
    for (const QString &id : songIDs)
        m_ticked.remove(id);
    refresh();
}

// Skipped vibes lose their pills, rejected ones keep them; see row().
void VibeReviewList::skipSelected() { decide(selected(), SuggestionStatus::skipped); }
void VibeReviewList::rejectSelected() { decide(selected(), SuggestionStatus::rejected); }
void VibeReviewList::acceptSelected()
{
    // The false takes waiting vibes of any confidence, not just the high ones.
    if (acceptSelectedEnabled())
        accept(selected(), false);
}

void VibeReviewList::acceptAllHigh()
{
    setConfirmingHigh(false);
    // Passes the listed songs with something waiting, ticked or not; accept() leaves out those
    // without a high suggestion.
    if (highEnabled())
        accept(m_pendingListed, true);
}

void VibeReviewList::accept(const QStringList &songIDs, bool onlyHigh)
{
    if (!m_model)
        return;
    FeatureUsage::shared().record(FeatureID::acceptVibes);
    // The jobs are completed before refresh() below. songIDs can be m_pendingListed itself, which
    // rebuild() clears.
    QList<WriteJob> jobs;
    for (const QString &id : songIDs) {
        QStringList names;
        for (const VibeSuggestion &suggestion : m_model->vibeStore()->data().pendingSuggestions(id)) {
            // Names are gathered per song, so a song gets one write for its vibes together.
            if (!onlyHigh || suggestion.confidence == VibeConfidence::high)
                names.append(suggestion.name);
        }
        // A song with nothing to write gets no job, so the total in "Saving 0 of 12…" counts real
        // writes.
        if (!names.isEmpty())
            jobs.append({id, names});
    }
    if (jobs.isEmpty())
        return;
    // Set before the coroutine starts, as it counts up done in here and the capsule should show
    // from the first write.
    m_saving = Saving{0, jobs.size()};
    refresh();
    saveAcceptedVibes(std::move(jobs));
}

QCoro::Task<> VibeReviewList::saveAcceptedVibes(QList<WriteJob> jobs)
{
    // Runs to its end when the window closes: the writes already queued still happen and
    // their vibes are marked.
    QPointer<VibeReviewList> self(this);
    QPointer<AppModel> model = m_model;
    // Failures don't end the loop: they're counted and told together at the end, so one bad song
    // doesn't hold up the rest.
    qint64 failures = 0;
    QStringList failed;
    QString reason;
    for (const WriteJob &job : std::as_const(jobs)) {
        // The writes go one after another, and the model may disappear between two of them.
        // Without it nothing can be written or told.
        if (!model)
            co_return;
        std::function<QStringList()> names = [self, job] {
            // Read when the write's turn comes, so a vibe rejected while queued is left out. With
            // the window gone there is no view to ask, and the names accepted at the start stand.
            return self ? self->stillPending(job.songID, job.names) : job.names;
        };
        const QString songID = job.songID;
        const bool ok = co_await model->queueVibeWrite(std::move(names), songID);
        if (!model)
            co_return;
        if (ok) {
            // Filtered again after the wait, so a decision made during the write is kept. Vibes of
            // a failed write aren't marked and go on waiting.
            const QStringList names = self ? self->stillPending(job.songID, job.names) : job.names;
            for (const QString &name : names)
                model->vibeStore()->decide(name, job.songID, SuggestionStatus::accepted);
        } else {
            ++failures;
            // The songs are kept for the notice. With several failures the reason of the latest
            // one is told.
            failed.append(job.songID);
            // Read now: a later write that works must not hide why this one failed.
            reason = failureReason(*model, job.songID);
        }
        if (self && m_saving) {
            // Counts failed writes too, so the progress reaches its total.
            ++m_saving->done;
            // The progress only (the rows follow the store's and the library's changes),
            // and at most a few times a second: a thousand songs are saved in a second.
            m_progressRefresh.request();
        }
    }
    // Comes before the check of the view, so a failure is told even if the window is gone;
    // tellFailure() works with a null view.
    if (failures > 0)
        tellFailure(self, *model, failures, failed, reason);
    if (!self)
        co_return;
    // Ends the saving capsule before refresh(), so the rebuilt texts go back to the playlist or
    // run status.
    m_saving.reset();
    // Unticks the songs of failed writes as well; their vibes are still there to be ticked again.
    for (const WriteJob &job : std::as_const(jobs))
        m_ticked.remove(job.songID);
    refresh();
}

void VibeReviewList::tellFailure(const QPointer<VibeReviewList> &view, AppModel &model, qint64 failures,
                                 const QStringList &songIDs, const QString &reason)
{
    // The caller refreshes afterwards, so setting the text is enough here. The window gets a count
    // and the reason, the notice names the songs.
    if (view && view->m_shown) {
        view->m_writeError = failureSummary(failures, reason);
        return;
    }
    QStringList songs;
    for (const QString &id : songIDs) {
        // A song that has left the library has no title to show, so a phrase stands in and the
        // number of entries still matches the failures.
        const auto song = model.tracks().constFind(id);
        songs.append(song == model.tracks().constEnd() ? u"a song no longer in the library"_s
                                                       : u"\u201C"_s + song->title + u"\u201D"_s);
    }
    model.setNotice(noticeTopic, failureNotice(songs, reason));
}

AppStatus VibeReviewList::failureNotice(const QStringList &songs, const QString &reason)
{
    // Two lines at most, as the notices show them: the songs (two named) and the reason.
    // Their vibes stay waiting in the window, where they can be accepted again.
    constexpr qsizetype named = 2;
    // Five songs A to E become A, B and "3 others", joined as "A, B and 3 others"; three become
    // "A, B and 1 other". The title still gives the full number.
    QStringList shown = songs.mid(0, named);
    if (songs.size() > named)
        shown.append(plural(songs.size() - named, u"other"_s));
    // A single entry has nothing to join, and value(0) also copes with an empty list.
    const QString list = shown.size() < 2 ? shown.value(0)
                                          : shown.first(shown.size() - 1).join(u", "_s) + u" and "_s + shown.last();
    QString why = reason.trimmed();
    // The reasons from failureReason() may start in lower case, but here the reason follows as a
    // sentence of its own. The test keeps an empty one from being indexed.
    if (!why.isEmpty())
        why[0] = why.at(0).toUpper();
    if (!why.endsWith(u'.'))
        why += u'.';
    return AppStatus::make(AppStatus::Kind::error,
                           u"Look Up Vibes couldn't add vibes to "_s + plural(songs.size(), u"song"_s),
                           list + u": "_s + why);
}

void VibeReviewList::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    // This flag decides where a failed write is told: in the window or in the notices.
    m_shown = shown;
    emit shownChanged();
}

void VibeReviewList::clearWriteError()
{
    if (m_writeError.isEmpty())
        return;
    m_writeError.clear();
    refresh();
}

void VibeReviewList::startAfresh()
{
    // Set directly and not through setShow(), so one refresh at the end covers the changes
    // together. A save under way isn't touched and keeps showing its progress.
    m_show = Show::run;
    m_ticked.clear();
    m_writeError.clear();
    m_playlistStatus.reset();
    // Closed through the setters, which tell QML about the change.
    setConfirmingHigh(false);
    setConfirmingPlaylist(false);
    refresh();
}

// ---- Hand-offs.

void VibeReviewList::playNextHandOff()
{
    if (!m_model || !playNextEnabled())
        return;
    QList<Track> tracks;
    for (const QString &id : handOffTargets()) {
        // Songs that left the library since the last rebuild are passed over.
        if (const auto found = m_model->tracks().constFind(id); found != m_model->tracks().constEnd())
            tracks.append(*found);
    }
    // The songs Up Next took, not the IDs handed over.
    const qsizetype taken = m_model->engine()->playNext(tracks, u"no vibes found"_s);
    m_playlistStatus = Plural::count(taken, u"song"_s) + u" added to the top of Up Next."_s;
    refresh();
}

void VibeReviewList::playReviewHandOff()
{
    if (!m_model || !handOffEnabled())
        return;
    // Kept in a variable so the list and the number in its title come from the same moment.
    const QStringList targets = handOffTargets();
    m_model->playReviewList(targets, u"no vibes found ("_s + Plural::count(targets.size(), u"song"_s) + u")"_s);
}

void VibeReviewList::makeNoResultPlaylist()
{
    // Closes the question first, whether or not there is anything to make a playlist of.
    setConfirmingPlaylist(false);
    if (!m_model || !handOffEnabled())
        return;
    QList<qint64> databaseIDs;
    for (const QString &id : handOffTargets()) {
        // The playlist is filled by database ID, which only the library's track has, so a song no
        // longer there is left out.
        if (const auto found = m_model->tracks().constFind(id); found != m_model->tracks().constEnd())
            databaseIDs.append(found->databaseID);
    }
    // The ellipsis makes statusKind() show this as working until the coroutine replaces it with
    // the outcome.
    m_playlistStatus = u"Making playlist…"_s;
    refresh();
    makePlaylistBody(std::move(databaseIDs));
}

// Takes the IDs by value, as it goes on after makeNoResultPlaylist() has returned.
QCoro::Task<> VibeReviewList::makePlaylistBody(QList<qint64> databaseIDs)
{
    QPointer<VibeReviewList> self(this);
    QString text;
    try {
        const int count = co_await MusicWriter::fillPlaylist(playlistName, databaseIDs);
        text = u"“"_s + playlistName + u"” in Music now has "_s + Plural::count(count, u"song"_s) + u"."_s;
    } catch (const Error &error) {
        // An Error ends up as text instead of leaving the coroutine, where nobody awaits it. The
        // opening word is what statusKind() recognises as a failure.
        text = u"Couldn't make the playlist: "_s + error.description();
    }
    // If the window went away meanwhile, there is nowhere to show the outcome.
    if (!self)
        co_return;
    m_playlistStatus = text;
    refresh();
}

void VibeReviewList::dismissPlaylistStatus()
{
    m_playlistStatus.reset();
    refresh();
}

// ---- The row menu.

QVariantList VibeReviewList::rowMenu(const QString &songID) const
{
    // The entries are the same for any row; the song matters when runRowAction() is called with
    // its ID.
    Q_UNUSED(songID)
    const bool running = m_model && m_model->engine()->status().kind == QueueEngine::StatusKind::running;
    const auto entry = [](const QString &action, const QString &text, bool enabled) {
        return QVariantMap{{u"action"_s, action}, {u"text"_s, text}, {u"enabled"_s, enabled}};
    };
    // The action names are matched in runRowAction(), so a new entry needs a branch there. The "-"
    // entry has no text and no action: it separates.
    return {entry(u"songInfo"_s, u"Get Song Info"_s, infoAvailable()),
            entry(u"albumInfo"_s, u"Get Album Info"_s, infoAvailable()),
            entry(u"showInMusic"_s, u"Open in Apple Music"_s, m_model != nullptr),
            entry(u"-"_s, {}, false),
            entry(u"playNext"_s, u"Play Next"_s, running)};
}

// Both views have to be there, as one answer enables both menu entries.
bool VibeReviewList::infoAvailable() { return InfoViews::has(u"songInfo"_s) && InfoViews::has(u"albumInfo"_s); }

void VibeReviewList::runRowAction(const QString &songID, const QString &action, QQuickItem *anchor)
{
    if (!m_model)
        return;
    if (action == u"songInfo"_s || action == u"albumInfo"_s) {
        InfoViews::shared().open(action, songID, anchor);
    } else if (action == u"showInMusic"_s) {
        m_model->showInMusic(songID);
    } else if (action == u"playNext"_s) {
        // Checked again although the menu disables the entry, since the queue may have stopped
        // while the menu was open.
        if (m_model->engine()->status().kind != QueueEngine::StatusKind::running)
            return;
        if (const auto found = m_model->tracks().constFind(songID); found != m_model->tracks().constEnd())
            m_model->engine()->playNext(*found);
    }
}

// Covers are requested as rows come on screen, not for the whole list. When images arrive, the
// cache's signal connected in attach() refreshes the rows and row() picks up the address.
void VibeReviewList::rowShown(const QString &songID)
{
    if (!m_model || !m_model->artworkCache())
        return;
    if (const auto found = m_model->tracks().constFind(songID); found != m_model->tracks().constEnd())
        RowCover::request(*m_model->artworkCache(), *found);
}
