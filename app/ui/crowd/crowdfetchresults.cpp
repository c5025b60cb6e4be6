/*
 * Turns the crowd store's records and the fetcher's counters into what the table and the footer
 * show. Data takes two paths, both connected in attach(): rebuild() collects the IDs of the scope,
 * makes and sorts the rows and ends in updateFooter(), while the fetcher's state, progress and log
 * signals reach updateFooter() alone. The selection is a set of song IDs kept apart from the rows,
 * so it outlives a rebuild and may name songs that the current scope does not list. Playing, from
 * the button or the menu, ends in playList(), which also asks for the window to close.
 */
#include "crowdfetchresults.h"

#include "appmodel.h"
#include "appstatus.h"
#include "crowdstore.h"
#include "format.h"
#include "lastfmlink.h"
#include "plural.h"

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// The order here is the order of scopeItems(). setScope() tries only these values, so a scope left
// out could be neither listed nor set by its string.
constexpr std::array allScopes{CrowdFetchResults::Scope::batch, CrowdFetchResults::Scope::unrated,
                               CrowdFetchResults::Scope::all};

QVariantMap menuItem(const QString &action, const QString &title)
{
    return {{u"action"_s, action}, {u"title"_s, title}};
}

} // namespace

CrowdFetchResults::CrowdFetchResults(QObject *parent) : AppModelView(parent) {}

QString CrowdFetchResults::toRaw(Scope scope)
{
    switch (scope) {
    case Scope::batch: return u"batch"_s;
    case Scope::unrated: return u"unrated"_s;
    case Scope::all: return u"all"_s;
    }
    // Reached only by a value outside the enumerators. Without a default label the compiler can
    // warn when a new scope has no case.
    return {};
}

QString CrowdFetchResults::label(Scope scope)
{
    switch (scope) {
    case Scope::batch: return u"This batch"_s;
    case Scope::unrated: return u"All fetched, unrated"_s;
    case Scope::all: return u"All fetched"_s;
    }
    return {};
}

QVariantList CrowdFetchResults::scopeItems()
{
    QVariantList items;
    for (const Scope scope : allScopes)
        items.append(QVariantMap{{u"value"_s, toRaw(scope)}, {u"label"_s, label(scope)}});
    return items;
}

QString CrowdFetchResults::percentText(double fraction)
{
    return QString::number(qint64(std::round(fraction * 100.0))) + u"%"_s;
}

QString CrowdFetchResults::mixText(const QMap<QString, double> &weights)
{
    QList<QPair<QString, double>> entries;
    for (auto it = weights.cbegin(); it != weights.cend(); ++it)
        entries.append({it.key(), it.value()});
    // The map iterates by name and the sort is stable, so equal weights stay in name order. Each
    // weight is rounded on its own: three of a third read 33% each and add up to 99%.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList parts;
    for (const auto &[name, weight] : std::as_const(entries))
        parts.append(name + u" "_s + percentText(weight));
    return parts.join(u" · "_s);
}

QString CrowdFetchResults::calibrationHelp(const CrowdModel::Report &report)
{
    QString help = u"Crowd vs your ratings ("_s + Plural::count(report.samples, u"song"_s) + u"): exactly right "_s
        + percentText(report.exact) + u", within 1★ "_s + percentText(report.withinOne);
    if (!report.weights.isEmpty())
        help += u". Mix: "_s + mixText(report.weights);
    return help;
}

// With 3 of 10 done, 2 found on Last.fm and 1 on Apple, a running fetch gives the title "Fetching
// 3 of 10" and the detail "Last.fm 2 · Apple 1", followed by the current label if there is one. A
// finished fetch reports the songs done, not the total.
QVariantMap CrowdFetchResults::statusFor(const Progress &p)
{
    const QString counts = u"Last.fm "_s + QString::number(p.lastfmFound) + u" · Apple "_s + QString::number(p.appleFound);
    const QString done = QString::number(p.done);
    const QString total = QString::number(p.total);
    switch (p.state) {
    case CrowdFetcher::State::idle:
        return {};
    case CrowdFetcher::State::running:
        return AppStatus::make(AppStatus::Kind::working, u"Fetching "_s + done + u" of "_s + total,
                               p.currentLabel.isEmpty() ? counts : counts + u" · "_s + p.currentLabel)
            .toVariant();
    case CrowdFetcher::State::paused:
        return AppStatus::make(AppStatus::Kind::warning, u"Paused at "_s + done + u" of "_s + total, counts).toVariant();
    case CrowdFetcher::State::finished:
        return AppStatus::make(AppStatus::Kind::success, u"Fetched "_s + done + u' ' + Plural::word(p.done, u"song"_s), counts)
            .toVariant();
    }
    return {};
}

QList<double> CrowdFetchResults::columnWidths(double width)
{
    static constexpr std::array<double, 8> minimum{140, 100, 56, 140, 120, 120, 90, 60};
    static constexpr std::array<double, 8> ideal{220, 150, 64, 170, 220, 210, 130, 76};
    const double minSum = std::accumulate(minimum.cbegin(), minimum.cend(), 0.0);
    const double idealSum = std::accumulate(ideal.cbegin(), ideal.cend(), 0.0);
    // The minimum widths add up to 826 and the ideal ones to 1240. A width of 1033 is half way, so
    // the first column gets 140 + 80 × 0.5 = 180. Below 826 the share stays 0 and the columns
    // together are wider than the width given.
    const double share = std::clamp((width - minSum) / (idealSum - minSum), 0.0, 1.0);
    // Past 1240 the share is 1 and the ideals are scaled: at 2480 the factor is 2 and the first
    // column is 440 wide.
    const double grow = width > idealSum ? width / idealSum : 1.0;
    QList<double> widths;
    // Rounding down gives whole widths without letting rounding push their sum past the width at
    // hand.
    for (std::size_t i = 0; i < ideal.size(); ++i)
        widths.append(std::floor((minimum[i] + (ideal[i] - minimum[i]) * share) * grow));
    return widths;
}

QVariantList CrowdFetchResults::tableColumnWidths(double width) const
{
    QVariantList widths;
    for (const double w : columnWidths(width))
        widths.append(w);
    return widths;
}

double CrowdFetchResults::fractionOf(int done, int total)
{
    // A total of 0 gives 0 instead of a division by zero. The casts matter too, since 3 / 10 in
    // integers would be 0.
    return total < 1 ? 0.0 : double(done) / double(total);
}

// An unknown string matches no scope and leaves the current one in place.
void CrowdFetchResults::setScope(const QString &raw)
{
    for (const Scope scope : allScopes) {
        if (toRaw(scope) == raw)
            setScope(scope);
    }
}

// The selection is left alone, so songs selected in the old scope may be absent from the new rows.
// playIDs() skips those, menuIDs() appends them.
void CrowdFetchResults::setScope(Scope scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    emit scopeChanged();
    // At once, so the table and its counts follow the pill in the same frame.
    refresh();
}

QString CrowdFetchResults::countText() const
{
    return Format::count(m_rows.count()) + u' ' + Plural::word(m_rows.count(), u"song"_s);
}

QString CrowdFetchResults::selectedText() const
{
    return QString::number(m_selection.size()) + u" selected"_s;
}

QString CrowdFetchResults::exactText() const
{
    return m_report ? percentText(m_report->exact) + u" exact"_s : QString();
}

QString CrowdFetchResults::withinOneText() const
{
    return m_report ? percentText(m_report->withinOne) + u" within 1★"_s : QString();
}

QString CrowdFetchResults::samplesText() const
{
    return m_report ? Plural::count(m_report->samples, u"song"_s) : QString();
}

QString CrowdFetchResults::calibrationHelp() const
{
    return m_report ? calibrationHelp(*m_report) : QString();
}

QString CrowdFetchResults::toRaw(CrowdFetcher::State state)
{
    switch (state) {
    case CrowdFetcher::State::idle: return u"idle"_s;
    case CrowdFetcher::State::running: return u"running"_s;
    case CrowdFetcher::State::paused: return u"paused"_s;
    case CrowdFetcher::State::finished: return u"finished"_s;
    }
    return {};
}

QString CrowdFetchResults::fetchState() const
{
    return toRaw(m_state);
}

bool CrowdFetchResults::progressShown() const
{
    return m_state != CrowdFetcher::State::idle;
}

// Walking the rows rather than the set gives the table's order and leaves out selected songs that
// are not listed. If only such songs are selected, the result is empty and canPlay() is false.
QStringList CrowdFetchResults::playIDs() const
{
    QStringList ids;
    for (const CrowdResultRow &row : m_rows.rows()) {
        if (m_selection.isEmpty() || m_selection.contains(row.id))
            ids.append(row.id);
    }
    return ids;
}

QString CrowdFetchResults::playTitle() const
{
    // Counts the songs that would play, not the size of the selection, so selected songs outside
    // the rows are not promised.
    const qsizetype count = playIDs().size();
    return m_selection.isEmpty() ? (count == 1 ? u"Play this song"_s : u"Play these "_s + QString::number(count) + u" songs"_s)
                                 : u"Play "_s + QString::number(count) + u" selected"_s;
}

void CrowdFetchResults::appeared()
{
    setSelection({});
    m_anchor.clear();
    // Once a batch has been started, the scope stays as it was.
    if (m_model && m_model->fetcher()->batchIDs().isEmpty())
        setScope(Scope::unrated);
}

void CrowdFetchResults::sortBy(const QString &raw)
{
    const auto column = CrowdResultRow::columnFromRaw(raw);
    if (!column)
        return;
    // Must come before m_sortColumn is overwritten, or every click would look like a second click
    // on the same column. From the initial crowd descending, a click on crowd gives ascending, and
    // a click on title gives title ascending.
    m_ascending = *column == m_sortColumn ? !m_ascending : true;
    m_sortColumn = *column;
    emit sortChanged();
    refresh();
}

void CrowdFetchResults::clickRow(const QString &id, bool toggle, bool extend)
{
    QSet<QString> selection = m_selection;
    const QList<CrowdResultRow> &rows = m_rows.rows();
    const auto position = [&rows](const QString &key) {
        const auto it = std::find_if(rows.cbegin(), rows.cend(), [&key](const CrowdResultRow &row) { return row.id == key; });
        return it == rows.cend() ? qsizetype(-1) : qsizetype(it - rows.cbegin());
    };
    const qsizetype to = position(id);
    // The row may have left the table since the view drew it; the click then changes nothing.
    if (to < 0)
        return;
    const qsizetype from = position(m_anchor);
    // Without a listed anchor there is no range, so the click falls through and counts as one
    // without Shift.
    if (extend && from >= 0) {
        // Shift alone replaces the selection with the range; Ctrl and Shift together add the range
        // to it.
        if (!toggle)
            selection.clear();
        for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i)
            selection.insert(rows[i].id);
        // The anchor stays put, so the next Shift click measures from the same row: with the
        // anchor at row 2, Shift on row 5 selects 2 to 5, and then Shift on row 0 selects 0 to 2.
        setSelection(selection);
        return;
    }
    if (toggle) {
        if (!selection.remove(id))
            selection.insert(id);
    } else {
        selection = {id};
    }
    // Moves even when the toggle has just removed this row, so a later range starts here.
    m_anchor = id;
    setSelection(selection);
}

void CrowdFetchResults::selectAll()
{
    // Starts from an empty set, so selected songs outside the current rows drop out.
    QSet<QString> selection;
    for (const CrowdResultRow &row : m_rows.rows())
        selection.insert(row.id);
    setSelection(selection);
}

void CrowdFetchResults::clearSelection()
{
    m_anchor.clear();
    setSelection({});
}

QStringList CrowdFetchResults::menuIDs(const QString &id) const
{
    if (id.isEmpty())
        return {};
    if (!m_selection.contains(id))
        return {id};
    // The selection in table order, then any selected song the scope does not list.
    QStringList ids;
    for (const CrowdResultRow &row : m_rows.rows()) {
        if (m_selection.contains(row.id))
            ids.append(row.id);
    }
    QStringList hidden;
    for (const QString &selected : m_selection) {
        if (!ids.contains(selected))
            hidden.append(selected);
    }
    // A QSet has no fixed iteration order; sorting keeps the tail of the list the same from call
    // to call.
    hidden.sort();
    return ids + hidden;
}

QVariantList CrowdFetchResults::menuItems(const QStringList &ids) const
{
    QVariantList items;
    if (ids.size() == 1 && m_model) {
        const QString &id = ids.first();
        const auto song = m_model->tracks().constFind(id);
        const bool inLibrary = song != m_model->tracks().constEnd();
        if (const auto suggestion = m_model->genreFit(id); suggestion && suggestion->fit) {
            // Adopting is offered only if it would change something: the fit differs from the
            // song's genre, or the song is not among the tracks.
            if (!inLibrary || song->genre != suggestion->fit->genre)
                items.append(menuItem(u"adoptGenre"_s, u"Adopt Genre: "_s + suggestion->fit->genre));
        }
        items.append(menuItem(u"openInMusic"_s, u"Open in Apple Music"_s));
        // The Last.fm link is made from artist and title, which only a song among the tracks can
        // supply.
        if (inLibrary)
            items.append(menuItem(u"openOnLastFm"_s, u"Open on Last.fm"_s));
    }
    items.append(menuItem(u"playReviewList"_s, u"Play Selected as Review List"_s));
    return items;
}

void CrowdFetchResults::runMenu(const QString &action, const QStringList &ids)
{
    if (!m_model)
        return;
    if (action == u"playReviewList"_s) {
        playList(ids);
        return;
    }
    // The actions below work on a single song; any other number of IDs is ignored.
    if (ids.size() != 1)
        return;
    const QString &id = ids.first();
    if (action == u"adoptGenre"_s) {
        // The fit is looked up again, so the genre set is the one valid now, even if it changed
        // after the menu was built.
        if (const auto suggestion = m_model->genreFit(id); suggestion && suggestion->fit)
            m_model->setGenre(suggestion->fit->genre, id);
    } else if (action == u"openInMusic"_s) {
        m_model->showInMusic(id);
    } else if (action == u"openOnLastFm"_s) {
        if (const auto song = m_model->tracks().constFind(id); song != m_model->tracks().constEnd())
            LastFmLink::open(song->artist, song->title);
    }
}

void CrowdFetchResults::play()
{
    const QStringList ids = playIDs();
    if (!ids.isEmpty())
        playList(ids);
}

void CrowdFetchResults::playList(const QStringList &ids)
{
    m_model->playReviewList(ids, u"review list ("_s + Plural::count(ids.size(), u"song"_s) + u")"_s);
    emit closeRequested();
}

void CrowdFetchResults::attach(AppModel &model)
{
    // A braced list in a range-for needs one common type, so only signals of the same class and
    // signature can share a loop.
    for (auto signal : {&AppModel::tracksChanged, &AppModel::namesChanged})
        connect(&model, signal, this, &CrowdFetchResults::scheduleRefresh);
    CrowdStore *store = model.crowd();
    for (auto signal : {&CrowdStore::recordsChanged, &CrowdStore::scoresChanged, &CrowdStore::modelChanged,
                        &CrowdStore::mappingChanged, &CrowdStore::albumGenresChanged, &CrowdStore::artistsChanged})
        connect(store, signal, this, &CrowdFetchResults::scheduleRefresh);
    CrowdFetcher *fetcher = model.fetcher();
    // The batch scope lists the fetcher's batch IDs, so a new batch changes the rows and not just
    // the footer.
    connect(fetcher, &CrowdFetcher::batchChanged, this, &CrowdFetchResults::scheduleRefresh);
    // The counters move with every song: the footer follows them alone, without the rows.
    for (auto signal : {&CrowdFetcher::stateChanged, &CrowdFetcher::progressChanged, &CrowdFetcher::logChanged})
        connect(fetcher, signal, this, &CrowdFetchResults::updateFooter);
}

QStringList CrowdFetchResults::scopeIDs() const
{
    const QHash<QString, CrowdRecord> &records = m_model->crowd()->records();
    QStringList ids;
    switch (m_scope) {
    case Scope::batch:
        // Songs without a record yet are skipped, so the list fills up as the batch proceeds.
        // Returning before the sort below keeps the batch's own order for rows that tie.
        for (const QString &id : m_model->fetcher()->batchIDs()) {
            if (records.contains(id))
                ids.append(id);
        }
        return ids;
    case Scope::unrated:
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            const auto song = m_model->tracks().constFind(it.key());
            if (song != m_model->tracks().constEnd() && song->stars() == Stars::unrated)
                ids.append(it.key());
        }
        break;
    case Scope::all:
        // May include songs that are no longer among the tracks; rebuild() drops them, as make()
        // returns no row for them.
        ids = records.keys();
        break;
    }
    ids.sort(); // a fixed order under the table's sort, whatever the hash's
    return ids;
}

void CrowdFetchResults::rebuild()
{
    if (!m_model) {
        m_rows.setRows({}, m_selection);
        emit changed();
        emit selectionChanged();
        return;
    }
    QList<CrowdResultRow> rows;
    for (const QString &id : scopeIDs()) {
        if (auto row = CrowdResultRow::make(*m_model, id))
            rows.append(std::move(*row));
    }
    const CrowdResultRow::Column column = m_sortColumn;
    const bool ascending = m_ascending;
    // Descending swaps the operands instead of negating the result: a negated comparison would be
    // true for equal rows and break the strict ordering std::stable_sort requires. Ties keep the
    // order of scopeIDs() in both directions.
    std::stable_sort(rows.begin(), rows.end(), [column, ascending](const CrowdResultRow &a, const CrowdResultRow &b) {
        return ascending ? a.lessThan(b, column) : b.lessThan(a, column);
    });
    m_rows.setRows(rows, m_selection);
    m_report = m_model->crowd()->model().report;
    // Counts every record, whatever the scope and whether or not the song is still among the
    // tracks.
    m_fetchedText = Format::count(m_model->crowd()->records().size()) + u" fetched so far"_s;
    // Has to follow the assignments above, because its changed() also announces the row count, the
    // calibration and the fetched text.
    updateFooter();
    emit selectionChanged(); // the play IDs follow the rows
}

void CrowdFetchResults::updateFooter()
{
    if (!m_model)
        return;
    const CrowdFetcher *fetcher = m_model->fetcher();
    m_state = fetcher->state();
    m_status = statusFor({m_state, fetcher->done(), fetcher->total(), fetcher->lastfmFound(), fetcher->appleFound(),
                          fetcher->currentLabel()});
    m_statusHelp = fetcher->log().isEmpty() ? QString() : fetcher->log().last();
    m_progress = fractionOf(fetcher->done(), fetcher->total());
    emit changed();
}

// The one place that assigns m_selection. The row model is updated before the signal goes out, so
// listeners find both in step, and an equal set causes no signal.
void CrowdFetchResults::setSelection(const QSet<QString> &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    m_rows.setSelection(m_selection);
    emit selectionChanged();
}
